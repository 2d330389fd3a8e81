#include "sim_parameters.h"

#include "foundation/bytes.h"
#include "foundation/strings.h"

namespace {
constexpr uint16_t countRequest = 0xFFFF;
// A reply frame holds at most 1023 - 5 bytes of body.
constexpr int replyRoom = 1018;
constexpr int languages = 10;
} // namespace

QByteArray SIM_EncodeDescriptor(int index, const SimParameter &p) {
  QByteArray d;
  BYT_AppendLE(d, 2, uint32_t(index));
  BYT_AppendLE(d, 2, p.code);
  BYT_AppendLE(d, 2, p.flags);
  BYT_AppendLE(d, 2, 0); // further flags
  BYT_AppendLE(d, 2, 4); // length
  BYT_AppendLE(d, 2, p.format);
  BYT_AppendLE(d, 4, uint32_t(p.min));
  BYT_AppendLE(d, 4, uint32_t(p.max));
  BYT_AppendLE(d, 4, uint32_t(p.def));
  BYT_AppendLE(d, 1, uint32_t(index % 7)); // order number
  BYT_AppendLE(d, 2, 0);                   // list code
  BYT_AppendLE(d, 2, 0);                   // next code
  BYT_AppendLE(d, 4, uint32_t(p.value));
  BYT_AppendPiece(d, p.asc);
  BYT_AppendLE(d, 4, 0);                        // source
  BYT_AppendLE(d, 2, uint32_t(0x0100 + index)); // EEPROM address
  BYT_AppendPiece(d, p.unit);
  BYT_AppendPiece(d, p.name);
  // A second language that the tool does not show, then empty ones.
  BYT_AppendPiece(d, p.name.isEmpty() ? QByteArray() : "[" + p.name + "]");
  for (int i = 2; i < languages; ++i)
    BYT_AppendPiece(d, {});
  return d;
}

std::vector<SimParameter> SimParameterSet::parameters() const {
  std::lock_guard lock(mutex_);
  return parameters_;
}

void SimParameterSet::setParameters(std::vector<SimParameter> parameters) {
  std::lock_guard lock(mutex_);
  parameters_ = std::move(parameters);
}

std::optional<int32_t> SimParameterSet::value(uint16_t code) const {
  std::lock_guard lock(mutex_);
  for (const SimParameter &p : parameters_)
    if (p.code == code)
      return p.value;
  return std::nullopt;
}

void SimParameterSet::setValue(uint16_t code, int32_t value) {
  std::lock_guard lock(mutex_);
  if (SimParameter *p = find(code))
    p->value = value;
}

std::vector<uint16_t> SimParameterSet::writtenCodes() const {
  std::lock_guard lock(mutex_);
  return written_;
}

int SimParameterSet::importsEnded() const {
  std::lock_guard lock(mutex_);
  return importsEnded_;
}

void SimParameterSet::goSilentAfter(int requests) {
  std::lock_guard lock(mutex_);
  answersLeft_ = requests;
}

bool SimParameterSet::answering() {
  if (answersLeft_ < 0)
    return true;
  if (answersLeft_ == 0)
    return false;
  --answersLeft_;
  return true;
}

SimParameter *SimParameterSet::find(uint16_t code) {
  for (SimParameter &p : parameters_)
    if (p.code == code)
      return &p;
  return nullptr;
}

// The first number is an index below the count and an ID code otherwise;
// the instrument's codes all lie above its count.
std::optional<QByteArray> SimParameterSet::readDescriptors(const QByteArray &body) {
  std::lock_guard lock(mutex_);
  if (!answering() || body.size() < 2)
    return std::nullopt;
  QByteArray request = body;
  const uint32_t first = BYT_TakeLE(request, 2);
  if (first == countRequest)
    return BYT_FromLE(2, uint32_t(parameters_.size()));
  const uint32_t count = std::max<uint32_t>(BYT_TakeLE(request, 2), 1);
  QByteArray reply;
  if (first >= parameters_.size()) {
    for (size_t i = 0; i < parameters_.size(); ++i)
      if (parameters_[i].code == first)
        BYT_AppendPiece(reply, SIM_EncodeDescriptor(int(i), parameters_[i]));
    return reply;
  }
  // As many whole descriptors as fit into one reply, at least one.
  for (size_t i = first; i < parameters_.size() && i < first + count; ++i) {
    QByteArray piece;
    BYT_AppendPiece(piece, SIM_EncodeDescriptor(int(i), parameters_[i]));
    if (!reply.isEmpty() && reply.size() + piece.size() > replyRoom)
      break;
    reply += piece;
  }
  reply.chop(descriptorCut_);
  return reply;
}

void SimParameterSet::cutDescriptorRepliesBy(int bytes) {
  std::lock_guard lock(mutex_);
  descriptorCut_ = std::max(bytes, 0);
}

std::optional<QByteArray> SimParameterSet::readValueText(const QByteArray &body) {
  std::lock_guard lock(mutex_);
  if (!answering() || body.size() < 2)
    return std::nullopt;
  QByteArray request = body;
  const uint32_t index = BYT_TakeLE(request, 2);
  if (index == countRequest)
    return BYT_FromLE(2, uint32_t(valueTexts_.size()));
  if (index >= valueTexts_.size())
    return QByteArray();
  const SimValueText &entry = valueTexts_[index];
  QByteArray reply = BYT_FromLE(2, entry.code);
  BYT_AppendLE(reply, 2, entry.number);
  for (const QByteArray &text : entry.texts)
    BYT_AppendPiece(reply, text);
  return reply;
}

std::optional<QByteArray> SimParameterSet::readValue(const QByteArray &body) {
  std::lock_guard lock(mutex_);
  if (!answering() || body.size() < 2)
    return std::nullopt;
  QByteArray request = body;
  const SimParameter *p = find(uint16_t(BYT_TakeLE(request, 2)));
  return p == nullptr ? QByteArray() : BYT_FromLE(4, uint32_t(p->value));
}

void SimParameterSet::setWriteRule(uint16_t code, SimWriteRule rule,
                                   std::optional<std::pair<int32_t, int32_t>> storeLimits) {
  std::lock_guard lock(mutex_);
  if (SimParameter *p = find(code)) {
    p->writeRule = rule;
    p->storeLimits = storeLimits;
  }
}

void SimParameterSet::answerEndImport(bool on) {
  std::lock_guard lock(mutex_);
  answerEndImport_ = on;
}

// The reply is the value stored, except from a firmware that echoes the
// request whatever it stored.
std::optional<QByteArray> SimParameterSet::writeValue(const QByteArray &body) {
  std::lock_guard lock(mutex_);
  if (!answering() || body.size() != 7)
    return std::nullopt;
  QByteArray request = body;
  const uint16_t code = uint16_t(BYT_TakeLE(request, 2));
  SimParameter *p = find(code);
  if (p == nullptr)
    return QByteArray();
  if (p->writeRule == SimWriteRule::Silent)
    return std::nullopt;
  const int32_t sent = BYT_TakeSignedLE(request, 4);
  written_.push_back(code);
  if (p->writeRule == SimWriteRule::Refuse)
    return BYT_FromLE(4, uint32_t(p->value));
  const auto [low, high] = p->storeLimits.value_or(std::pair{p->min, p->max});
  p->value = Clamp(sent, low, high);
  return BYT_FromLE(4, uint32_t(p->writeRule == SimWriteRule::EchoClamp ? sent : p->value));
}

std::optional<QByteArray> SimParameterSet::endImport(const QByteArray &body) {
  std::lock_guard lock(mutex_);
  if (body != QByteArray("\x01\x00", 2) || !answerEndImport_)
    return std::nullopt;
  ++importsEnded_;
  return QByteArray();
}
