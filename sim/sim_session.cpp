#include "sim_session.h"

#include <QList>

#include <cctype>

namespace {
constexpr int maxRxBytes = 65536;
// Below the client's 2 s answer limit, whatever it asks for.
constexpr int maxRxWaitMs = 1500;

SimAnswer ok() { return {"OK"}; }
SimAnswer error(const char *text) { return {QByteArray("ERR ") + text}; }

bool toInt(const QByteArray &text, int base, int &value) {
  bool valid = false;
  value = text.toInt(&valid, base);
  return valid;
}

QByteArray hexByte(uint32_t value) { return QByteArray::number(value, 16).toUpper().rightJustified(2, '0'); }

bool isHex(const QByteArray &text) {
  if (text.size() % 2 != 0)
    return false;
  for (char c : text)
    if (!std::isxdigit(uint8_t(c)))
      return false;
  return true;
}
} // namespace

SimAnswer SimSession::handle(const QByteArray &requestLine) {
  QByteArray line = requestLine;
  if (line.endsWith('\r'))
    line.chop(1);
  if (adapter_.frozen())
    return {{}, false, false, true};
  if (adapter_.unplugged() || (claimed_ && adapter_.generation() != generation_)) {
    claimed_ = false;
    return {{}, false, true};
  }
  const QList<QByteArray> words = line.simplified().split(' ');
  const QByteArray verb = words.value(0).toUpper();
  const QList<QByteArray> args = words.mid(1);

  if (verb == "INFO")
    return {"INFO " + name_.serial.toLatin1() + ' ' + QByteArray::number(name_.comNumber) + ' ' +
            name_.description.toLatin1()};
  if (verb == "OPEN") {
    if (claimed_)
      return ok();
    if (!adapter_.open())
      return error("adapter in use");
    claimed_ = true;
    generation_ = adapter_.generation();
    return ok();
  }
  if (verb == "CLOSE") {
    release();
    return {"OK", true};
  }
  if (!claimed_)
    return error("not open");
  return handleClaimed(verb, args);
}

SimAnswer SimSession::handleClaimed(const QByteArray &verb, const QList<QByteArray> &args) {
  int a = 0, b = 0, c = 0;
  if (verb == "BAUD" && args.size() == 1 && toInt(args[0], 10, a) && a > 0) {
    adapter_.setBaud(a);
    return ok();
  }
  if (verb == "DATA" && args.size() == 3 && toInt(args[0], 10, a) && toInt(args[1], 10, b) &&
      toInt(args[2], 10, c)) {
    adapter_.setData(a, b, c);
    return ok();
  }
  if ((verb == "RTS" || verb == "DTR") && args.size() == 1 && toInt(args[0], 10, a) && (a == 0 || a == 1)) {
    verb == "RTS" ? adapter_.setRts(a == 1) : adapter_.setDtr(a == 1);
    return ok();
  }
  if (verb == "MODEM" && args.isEmpty())
    return {"MODEM " + hexByte(adapter_.modemStatus())};
  if (verb == "PURGE" && args.size() == 1 && toInt(args[0], 10, a) && a >= 0 && a <= 3) {
    adapter_.purge(a);
    return ok();
  }
  if (verb == "TX" && args.size() <= 1 && isHex(args.value(0))) {
    const int count = adapter_.transmit(QByteArray::fromHex(args.value(0)));
    return {"OK " + QByteArray::number(count)};
  }
  if (verb == "QUEUE" && args.isEmpty())
    return {"QUEUE " + QByteArray::number(adapter_.queued())};
  if (verb == "RX" && args.size() == 2 && toInt(args[0], 10, a) && toInt(args[1], 10, b) && a >= 0 &&
      b >= 0) {
    const QByteArray bytes = adapter_.receive(std::min(a, maxRxBytes), std::min(b, maxRxWaitMs));
    return {bytes.isEmpty() ? QByteArray("RX") : "RX " + bytes.toHex().toUpper()};
  }
  if (verb == "BITMODE" && args.size() == 2 && toInt(args[0], 16, a) && toInt(args[1], 16, b) && a >= 0 &&
      a <= 0xFF && b >= 0 && b <= 0xFF) {
    adapter_.setBitMode(uint8_t(a), uint8_t(b));
    return ok();
  }
  if (verb == "PINS" && args.isEmpty())
    return {"PINS " + hexByte(adapter_.pins())};
  if (verb == "BITBANG" && adapter_.bitBangServed() && args.size() == 1 && isHex(args[0])) {
    const std::optional<QByteArray> levels = adapter_.bitBang(QByteArray::fromHex(args[0]));
    if (!levels)
      return adapter_.frozen() ? SimAnswer{{}, false, false, true} : SimAnswer{{}, false, true};
    return {"OK " + levels->toHex().toUpper()};
  }
  if (verb == "LATENCY" && args.size() == 1 && toInt(args[0], 10, a) && a >= 0 && a <= 255) {
    adapter_.setLatency(a);
    return ok();
  }
  if (verb == "CYCLE" && args.isEmpty()) {
    claimed_ = false;
    adapter_.cycle();
    return {"OK", true};
  }
  return error("unknown or malformed request");
}

void SimSession::release() {
  if (claimed_ && adapter_.generation() == generation_)
    adapter_.close();
  claimed_ = false;
}
