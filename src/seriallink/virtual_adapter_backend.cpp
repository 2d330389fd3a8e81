#include "seriallink/virtual_adapter_backend.h"

#include "foundation/log.h"
#include "foundation/settings.h"
#include "seriallink/virtual_adapter_link.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <mutex>

namespace {
bool patient = false;

// Endpoints that were reached but did not answer within their limit, with
// the serial they said before: frozen adapters, not missing ones. Shared by
// the backend and the adapters it opened.
class TUnansweredBook {
public:
  void mark(const QString &where, const QString &serial) {
    const std::lock_guard lock(mutex);
    QString &known = serials[where];
    if (!serial.isEmpty())
      known = serial;
  }
  void clear(const QString &where) {
    const std::lock_guard lock(mutex);
    serials.remove(where);
  }
  std::vector<TFtdiUnanswered> list() const {
    const std::lock_guard lock(mutex);
    std::vector<TFtdiUnanswered> all;
    for (auto entry = serials.constBegin(); entry != serials.constEnd(); ++entry)
      all.push_back({entry.value(), entry.key()});
    return all;
  }

private:
  mutable std::mutex mutex;
  QHash<QString, QString> serials;
};

// The window's event loop must not stall on a frozen server; a patient
// caller gives a slow one the protocol's whole limit.
int quickLimitMs() { return patient ? VA_AnswerLimitMs : VA_QuickAnswerLimitMs; }

constexpr int MaxSerialLength = 15;
// Writes per BITBANG request: a server that charges each write a USB
// control transfer (about 1 ms) still answers well within the 2 s limit.
constexpr qsizetype MaxBitBangWrites = 1024;

class TVirtualAdapter final : public TFtdiAdapter {
public:
  TVirtualAdapter(std::unique_ptr<TVirtualAdapterLink> connection, std::shared_ptr<TUnansweredBook> book,
                  QString where, QString serial)
      : link(std::move(connection)), unanswered(std::move(book)), endpoint(std::move(where)),
        serialNumber(std::move(serial)) {}
  ~TVirtualAdapter() override { close(); }
  TVirtualAdapter(const TVirtualAdapter &) = delete;
  TVirtualAdapter &operator=(const TVirtualAdapter &) = delete;
  bool simulated() const override { return true; }

  int setBaudRate(int baud) override { return command("BAUD " + QByteArray::number(baud)); }
  int setDataCharacteristics(int bits, int stop, int parity) override {
    return command(QStringLiteral("DATA %1 %2 %3").arg(bits).arg(stop).arg(parity).toLatin1());
  }
  // The protocol carries no flow control: the link never uses any.
  int setFlowControlNone(uint8_t, uint8_t) override { return alive(); }
  int setRts(bool on) override { return command(on ? "RTS 1" : "RTS 0"); }
  int setDtr(bool on) override { return command(on ? "DTR 1" : "DTR 0"); }
  int getModemStatus(uint32_t &word) override {
    QByteArray value;
    const int status = query("MODEM", "MODEM ", value);
    bool ok = false;
    word = status == FT_OK ? value.toUInt(&ok, 16) : 0;
    return status != FT_OK ? status : ok ? FT_OK : FT_IO_ERROR;
  }
  int purge(int mask) override { return command("PURGE " + QByteArray::number(mask)); }
  int setTimeouts(int readMs, int) override {
    readTimeoutMs = std::max(readMs, 0);
    return alive();
  }
  // A round trip per validity check would double every exchange.
  int checkAlive() override { return link->stillConnected() ? FT_OK : FT_IO_ERROR; }
  int getQueueStatus(uint32_t &rxBytes) override {
    QByteArray value;
    const int status = query("QUEUE", "QUEUE ", value);
    bool ok = false;
    rxBytes = status == FT_OK ? value.toUInt(&ok) : 0;
    return status != FT_OK ? status : ok ? FT_OK : FT_IO_ERROR;
  }
  // The server waits for the data, so the read blocks on the socket.
  int read(char *dst, int count, int &got) override {
    got = 0;
    if (count <= 0)
      return alive();
    QByteArray answer;
    const QByteArray request = "RX " + QByteArray::number(count) + ' ' + QByteArray::number(readTimeoutMs);
    // The server waits the read time-out; its answer then comes at once.
    if (!exchange(request, answer, readTimeoutMs + quickLimitMs()))
      return FT_IO_ERROR;
    QByteArray bytes;
    if ((answer != "RX" && !answer.startsWith("RX ")) || !VA_HexToBytes(answer.mid(3), bytes) ||
        bytes.size() > count)
      return FT_IO_ERROR;
    std::copy(bytes.cbegin(), bytes.cend(), dst);
    got = int(bytes.size());
    return FT_OK;
  }
  int write(const char *src, int count, int &written) override {
    written = 0;
    QByteArray value;
    const int status = query("TX " + QByteArray(src, std::max(count, 0)).toHex().toUpper(), "OK ", value,
                             patient ? VA_AnswerLimitMs : VA_DataAnswerLimitMs(count));
    bool ok = false;
    const int accepted = status == FT_OK ? value.toInt(&ok) : 0;
    if (status != FT_OK || !ok || accepted < 0 || accepted > count)
      return status != FT_OK ? status : FT_IO_ERROR;
    written = accepted;
    return FT_OK;
  }
  int setLatencyTimer(uint8_t ms) override { return command("LATENCY " + QByteArray::number(ms)); }
  int setBitMode(uint8_t mask, uint8_t mode) override {
    return command(QByteArray("BITMODE ") + hexByte(mask) + ' ' + hexByte(mode));
  }
  int getBitMode(uint8_t &pins) override {
    QByteArray value;
    const int status = query("PINS", "PINS ", value);
    bool ok = false;
    const uint levels = status == FT_OK ? value.toUInt(&ok, 16) : 0;
    pins = uint8_t(levels & 0xFF);
    return status != FT_OK ? status : ok && levels <= 0xFF ? FT_OK : FT_IO_ERROR;
  }
  // Samples come from the BITBANG answer's levels; only one taken before
  // any write needs a request of its own.
  int bitBang(const QByteArray &masks, const std::vector<qsizetype> &sampleAfter,
              QByteArray &samples) override {
    auto next = sampleAfter.cbegin();
    std::vector<qsizetype> beforeAny;
    for (; next != sampleAfter.cend() && *next <= 0; ++next)
      beforeAny.push_back(0);
    if (const int status = TFtdiAdapter::bitBang({}, beforeAny, samples); status != FT_OK)
      return status;
    for (qsizetype at = 0; at < masks.size(); at += MaxBitBangWrites) {
      const QByteArray chunk = masks.mid(at, MaxBitBangWrites);
      std::vector<qsizetype> inChunk;
      for (; next != sampleAfter.cend() && *next <= at + chunk.size(); ++next)
        inChunk.push_back(*next - at);
      if (const int status = queuedWrites(chunk, inChunk, samples); status != FT_OK)
        return status;
    }
    return FT_OK;
  }
  // The server drops the connection as a real adapter re-enumerates.
  int cyclePort() override {
    const int status = command("CYCLE");
    link->disconnect();
    return status;
  }
  int stopInTask() override { return alive(); }
  int restartInTask() override { return alive(); }
  int close() override {
    if (link->isGone())
      return FT_IO_ERROR;
    const int status = command("CLOSE");
    link->disconnect();
    return status;
  }

private:
  static QByteArray hexByte(uint8_t value) {
    return QByteArray::number(value, 16).rightJustified(2, '0').toUpper();
  }

  int alive() const { return link->isGone() ? FT_IO_ERROR : FT_OK; }

  // A request left unanswered marks the adapter frozen; the link is gone.
  bool exchange(const QByteArray &request, QByteArray &answer, int limitMs = VA_AnswerLimitMs) {
    if (link->exchange(request, answer, limitMs))
      return true;
    if (link->unanswered())
      unanswered->mark(endpoint, serialNumber);
    return false;
  }

  // One BITBANG request; a server without it answers ERR once, and the
  // writes go one by one from then on.
  int queuedWrites(const QByteArray &masks, const std::vector<qsizetype> &sampleAfter, QByteArray &samples) {
    if (!bitBangServed)
      return TFtdiAdapter::bitBang(masks, sampleAfter, samples);
    QByteArray answer;
    if (!exchange("BITBANG " + masks.toHex().toUpper(), answer))
      return FT_IO_ERROR;
    if (answer.startsWith("ERR")) {
      bitBangServed = false;
      return TFtdiAdapter::bitBang(masks, sampleAfter, samples);
    }
    QByteArray levels;
    if (!answer.startsWith("OK ") || !VA_HexToBytes(answer.mid(3), levels) || levels.size() != masks.size())
      return FT_IO_ERROR;
    for (const qsizetype written : sampleAfter)
      samples.append(levels.at(written - 1));
    return FT_OK;
  }

  int command(const QByteArray &request) {
    QByteArray answer;
    if (!exchange(request, answer, quickLimitMs()))
      return FT_IO_ERROR;
    return answer == "OK" ? FT_OK : FT_OTHER_ERROR;
  }

  int query(const QByteArray &request, const QByteArray &prefix, QByteArray &value,
            int limitMs = quickLimitMs()) {
    QByteArray answer;
    if (!exchange(request, answer, limitMs))
      return FT_IO_ERROR;
    if (!answer.startsWith(prefix))
      return FT_OTHER_ERROR;
    value = answer.mid(prefix.size());
    return FT_OK;
  }

  std::unique_ptr<TVirtualAdapterLink> link;
  std::shared_ptr<TUnansweredBook> unanswered;
  QString endpoint;
  QString serialNumber;
  int readTimeoutMs = 0;
  bool bitBangServed = true;
};

class TVirtualBackend final : public TFtdiBackend {
public:
  explicit TVirtualBackend(std::vector<TVirtualEndpoint> list) : endpoints(std::move(list)) {}

  QString name() const override { return QStringLiteral("virtual"); }

  std::vector<TFtdiDeviceInfo> listDevices() override {
    std::vector<TFtdiDeviceInfo> devices;
    for (const TVirtualEndpoint &endpoint : endpoints) {
      TVirtualAdapterLink link;
      TVirtualAdapterInfo info;
      if (!isQuiet(endpoint) && identify(link, endpoint, info))
        devices.push_back({info.serial, info.description, info.comNumber, {}});
      link.disconnect();
    }
    return devices;
  }

  std::vector<TFtdiUnanswered> unanswered() const override { return book->list(); }

  std::unique_ptr<TFtdiAdapter> openBySerial(const QString &serial, int &status) override {
    status = FT_DEVICE_NOT_FOUND;
    for (const TVirtualEndpoint &endpoint : endpoints) {
      auto link = std::make_unique<TVirtualAdapterLink>();
      TVirtualAdapterInfo info;
      if (isQuiet(endpoint) || !identify(*link, endpoint, info) || info.serial != serial)
        continue;
      QByteArray answer;
      if (link->exchange("OPEN", answer, quickLimitMs()) && answer == "OK") {
        status = FT_OK;
        book->clear(endpoint.text());
        return std::make_unique<TVirtualAdapter>(std::move(link), book, endpoint.text(), info.serial);
      }
      if (link->unanswered()) {
        // Frozen while opening: not in use by another program.
        frozen(endpoint, info.serial, "no answer to OPEN");
        status = FT_IO_ERROR;
        continue;
      }
      LOG_Write("virtual adapter " + endpoint.text() + ": OPEN refused <" + QString::fromLatin1(answer) +
                ">");
      status = FT_DEVICE_NOT_OPENED;
    }
    return nullptr;
  }

private:
  bool identify(TVirtualAdapterLink &link, const TVirtualEndpoint &endpoint, TVirtualAdapterInfo &info) {
    if (!link.connectTo(endpoint, quickLimitMs())) {
      if (link.unanswered())
        frozen(endpoint, {}, "not reachable in time");
      else
        reportOnce(endpoint, "not reachable");
      quiet(endpoint);
      return false;
    }
    QByteArray answer;
    if (!link.exchange("INFO", answer, quickLimitMs())) {
      if (link.unanswered())
        frozen(endpoint, {}, "no answer to INFO");
      else
        reportOnce(endpoint, "closed without an answer to INFO");
      quiet(endpoint);
      return false;
    }
    if (!VA_ParseInfo(answer, info)) {
      reportOnce(endpoint, "malformed INFO answer <" + QString::fromLatin1(answer.left(80)) + ">");
      return false;
    }
    book->clear(endpoint.text());
    return true;
  }

  // The endpoint was reached and said nothing in time: frozen, not missing.
  void frozen(const TVirtualEndpoint &endpoint, const QString &serial, const QString &problem) {
    reportOnce(endpoint, problem);
    book->mark(endpoint.text(), serial);
    quiet(endpoint);
  }

  // A timed-out endpoint is left alone for a while. A patient look waited
  // the protocol's whole limit for it: the next patient look leaves it
  // alone too, while one that only had the quick limit does not count for
  // a patient look.
  void quiet(const TVirtualEndpoint &endpoint) {
    quietUntil[endpoint.text()] = {QDeadlineTimer(VA_QuietAfterTimeoutMs), patient};
  }

  // Discovery runs every 100 ms: each problem is logged once, not per pass.
  void reportOnce(const TVirtualEndpoint &endpoint, const QString &problem) {
    const QString line = "virtual adapter " + endpoint.text() + ": " + problem;
    if (reported.contains(line))
      return;
    reported.insert(line);
    LOG_Write(line);
  }

  bool isQuiet(const TVirtualEndpoint &endpoint) const {
    const auto quiet = quietUntil.constFind(endpoint.text());
    return quiet != quietUntil.constEnd() && !quiet->until.hasExpired() && (!patient || quiet->patient);
  }

  struct TQuiet {
    QDeadlineTimer until;
    bool patient = false; // timed out with the whole limit
  };
  std::vector<TVirtualEndpoint> endpoints;
  QSet<QString> reported;
  QHash<QString, TQuiet> quietUntil;
  std::shared_ptr<TUnansweredBook> book = std::make_shared<TUnansweredBook>();
};
} // namespace

TPatientDiscovery::TPatientDiscovery() : was(patient) { patient = true; }

TPatientDiscovery::~TPatientDiscovery() { patient = was; }

QStringList FTDI_VirtualAdapterEndpoints() {
  QStringList texts = CFG_ReadValue("Interface", "VirtualAdapters", "").split(',', Qt::SkipEmptyParts);
  texts += QString::fromLocal8Bit(qgetenv("KORVANITE_VIRTUAL_ADAPTERS")).split(',', Qt::SkipEmptyParts);
  return texts;
}

std::shared_ptr<TFtdiBackend> FTDI_CreateVirtualBackend(const QStringList &endpointTexts) {
  std::vector<TVirtualEndpoint> endpoints;
  for (const QString &text : endpointTexts) {
    if (text.trimmed().isEmpty())
      continue;
    TVirtualEndpoint endpoint;
    if (VA_ParseEndpoint(text, endpoint))
      endpoints.push_back(endpoint);
    else
      LOG_Write("virtual adapter endpoint ignored, not host:port <" + text.trimmed() + ">");
  }
  if (endpoints.empty())
    return nullptr;
  return std::make_shared<TVirtualBackend>(std::move(endpoints));
}

bool VA_ParseInfo(const QByteArray &answer, TVirtualAdapterInfo &info) {
  if (!answer.startsWith("INFO "))
    return false;
  const QByteArray rest = answer.mid(5);
  const qsizetype serialEnd = rest.indexOf(' ');
  const QByteArray serial = serialEnd < 0 ? rest : rest.left(serialEnd);
  const QByteArray tail = serialEnd < 0 ? QByteArray() : rest.mid(serialEnd + 1);
  const qsizetype comEnd = tail.indexOf(' ');
  bool ok = false;
  const int com = (comEnd < 0 ? tail : tail.left(comEnd)).toInt(&ok);
  if (serial.isEmpty() || serial.size() > MaxSerialLength || !ok || com < 0)
    return false;
  info.serial = QString::fromLatin1(serial);
  info.comNumber = com;
  info.description = comEnd < 0 ? QString() : QString::fromLatin1(tail.mid(comEnd + 1));
  return true;
}
