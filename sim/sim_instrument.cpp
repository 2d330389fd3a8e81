#include "sim_instrument.h"

#include "foundation/bytes.h"
#include "sim_firmware_image.h"

#include <utility>

namespace {
constexpr uint8_t linkCheckCode = 0x2E;
constexpr uint8_t systemCode = 0x16;
constexpr uint16_t identityArgument = 0x0200;
constexpr uint8_t displayCode = 0x19;
constexpr uint16_t displayArgument = 0x0100;
constexpr uint16_t statusArgument = 0x0100;
constexpr uint8_t keyCode = 0x1D;
constexpr uint16_t keyArgument = 0x0102;

uint32_t handlerKey(uint8_t code, uint16_t argument) { return (uint32_t(code) << 16) | argument; }

// Never the start byte, so a receiver resynchronising on it skips all of it.
QByteArray noise(int count) {
  static const char pattern[] = {0x00, 0x55, char(0xAA), 0x13, char(0xFF), 0x7E};
  QByteArray bytes;
  for (int i = 0; i < count; ++i)
    bytes.append(pattern[i % int(sizeof pattern)]);
  return bytes;
}
// A start byte announcing an impossible length, then one whose length and
// command run into the real reply: a receiver must give up both.
QByteArray startByteNoise() { return QByteArray::fromHex("F502005AF5"); }
} // namespace

SimInstrument::SimInstrument() {
  setHandler(linkCheckCode, 0x0000, [](const SimRequest &) { return QByteArray(); });
  setHandler(systemCode, identityArgument,
             [this](const SimRequest &) { return SIM_EncodeIdentity(identity()); });
  setHandler(displayCode, displayArgument,
             [this](const SimRequest &) { return frontPanel_.displayReply(identity()); });
  // The status record is only given for its one request body.
  setHandler(systemCode, statusArgument, [this](const SimRequest &request) -> std::optional<QByteArray> {
    if (request.body != BYT_FromLE(4, SimFrontPanel::statusRequest))
      return std::nullopt;
    return frontPanel_.statusReply(identity());
  });
  setHandler(keyCode, keyArgument, [this](const SimRequest &request) -> std::optional<QByteArray> {
    if (request.body.size() != 1)
      return std::nullopt;
    frontPanel_.keyFrame(uint8_t(request.body[0]));
    return QByteArray();
  });
  SIM_ServeParameters(*this);
}

bool SimInstrument::loadFirmware(const QStringList &hexLines) {
  SimFirmwareTags tags;
  if (!SIM_ReadFirmwareTags(hexLines, tags) || (tags.version.isEmpty() && tags.sid.isEmpty()))
    return false;
  std::lock_guard lock(mutex_);
  if (!tags.version.isEmpty())
    identity_.vers = tags.version;
  if (!tags.sid.isEmpty())
    identity_.sid = tags.sid;
  return true;
}

void SimInstrument::setClock(std::shared_ptr<SimClock> clock) { frontPanel_.setClock(std::move(clock)); }

void SimInstrument::setHandler(uint8_t code, uint16_t argument, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[handlerKey(code, argument)] = std::move(handler);
}

void SimInstrument::setIdentity(const SimIdentity &identity) {
  std::lock_guard lock(mutex_);
  identity_ = identity;
}

SimIdentity SimInstrument::identity() const {
  std::lock_guard lock(mutex_);
  return identity_;
}

void SimInstrument::setFaults(const SimFaults &faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

SimFaults SimInstrument::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void SimInstrument::setRawReceiver(RawReceiver receiver) {
  std::lock_guard lock(mutex_);
  rawReceiver_ = std::move(receiver);
}

void SimInstrument::sendUnprompted(const QByteArray &bytes, int64_t dueMs) {
  std::lock_guard lock(mutex_);
  unprompted_.emplace_back(dueMs, bytes);
}

std::vector<std::pair<int64_t, QByteArray>> SimInstrument::takeUnprompted() {
  std::lock_guard lock(mutex_);
  return std::exchange(unprompted_, {});
}

void SimInstrument::requestUnplug() {
  std::lock_guard lock(mutex_);
  unplugRequested_ = true;
}

bool SimInstrument::takeUnplugRequest() {
  std::lock_guard lock(mutex_);
  return std::exchange(unplugRequested_, false);
}

std::vector<SimReply> SimInstrument::receive(SimFrameReader &reader, const QByteArray &bytes) {
  std::lock_guard lock(mutex_);
  if (rawReceiver_) {
    std::optional<std::vector<SimReply>> taken = rawReceiver_(bytes);
    if (taken) {
      reader.clear();
      return *taken;
    }
  }
  const int rejectedBefore = reader.rejected();
  std::vector<SimReply> replies;
  for (const SimRequest &request : reader.feed(bytes)) {
    ++counts_[handlerKey(request.code, request.argument)];
    last_ = request;
    for (const SimReply &reply : answer(request))
      replies.push_back(reply);
  }
  rejected_ += reader.rejected() - rejectedBefore;
  return replies;
}

std::vector<SimReply> SimInstrument::answer(const SimRequest &request) {
  const auto handler = handlers_.find(handlerKey(request.code, request.argument));
  if (faults_.silence || handler == handlers_.end())
    return {};
  const std::optional<QByteArray> body = handler->second(request);
  if (!body)
    return {};

  QByteArray frame = SIM_BuildReply(request.code, *body, faults_.wrongCommand);
  if (faults_.badChecksum)
    frame[frame.size() - 2] = char(frame[frame.size() - 2] ^ 0x5A);
  if (faults_.badEndByte)
    frame[frame.size() - 1] = char(0xF0);
  frame.chop(std::min<qsizetype>(faults_.cutShortBy, frame.size()));
  frame.prepend(noise(faults_.noiseBytes));
  if (faults_.startByteNoise)
    frame.prepend(startByteNoise());
  frame.append(QByteArray(faults_.surplusBytes, char(0xEE)));
  if (faults_.splitAt <= 0 || faults_.splitAt >= frame.size())
    return {{frame, faults_.delayMs}};
  return {{frame.left(faults_.splitAt), faults_.delayMs},
          {frame.mid(faults_.splitAt), faults_.delayMs + faults_.splitGapMs}};
}

int SimInstrument::framesReceived(uint8_t code) const {
  std::lock_guard lock(mutex_);
  int total = 0;
  for (const auto &[key, count] : counts_)
    if ((key >> 16) == code)
      total += count;
  return total;
}

int SimInstrument::framesReceived(uint8_t code, uint16_t argument) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(handlerKey(code, argument));
  return it == counts_.end() ? 0 : it->second;
}

int SimInstrument::framesRejected() const {
  std::lock_guard lock(mutex_);
  return rejected_;
}

SimRequest SimInstrument::lastRequest() const {
  std::lock_guard lock(mutex_);
  return last_;
}

void SimInstrument::resetCounters() {
  std::lock_guard lock(mutex_);
  counts_.clear();
  rejected_ = 0;
  last_ = {};
}
