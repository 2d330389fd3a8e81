#include "sim_adapter.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr uint8_t cbusBitBang = 0x20;
constexpr uint32_t modemCts = 0x10;
constexpr uint32_t modemDsr = 0x20;
} // namespace

SimAdapter::SimAdapter(std::shared_ptr<SimClock> clock) : clock_(std::move(clock)) {
  instrument_.setClock(clock_);
}

void SimAdapter::setPinTarget(SimPinTarget *target) {
  std::lock_guard lock(mutex_);
  pinTarget_ = target;
}

bool SimAdapter::open() {
  std::lock_guard lock(mutex_);
  if (open_ || unplugged_)
    return false;
  open_ = true;
  return true;
}

void SimAdapter::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

bool SimAdapter::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void SimAdapter::setBaud(int baud) {
  std::lock_guard lock(mutex_);
  line_.baud = baud;
}

void SimAdapter::setData(int bits, int stop, int parity) {
  std::lock_guard lock(mutex_);
  line_.dataBits = bits;
  line_.stopBits = stop;
  line_.parity = parity;
}

void SimAdapter::setRts(bool on) {
  std::lock_guard lock(mutex_);
  line_.rts = on;
}

void SimAdapter::setDtr(bool on) {
  std::lock_guard lock(mutex_);
  line_.dtr = on;
}

uint32_t SimAdapter::modemStatus() const { return modemCts | modemDsr; }

void SimAdapter::purge(int mask) {
  std::lock_guard lock(mutex_);
  if (mask & 1) {
    releaseDueLocked();
    received_.clear();
  }
}

int SimAdapter::transmit(const QByteArray &bytes) {
  std::lock_guard lock(mutex_);
  ++requests_.transmits;
  const int64_t now = clock_->nowMs();
  if (unplugged_)
    return 0;
  const int latencyMs = modelLatency_ ? line_.latencyMs : 0;
  for (const SimReply &reply : instrument_.receive(reader_, bytes))
    queueLocked(now + reply.delayMs + latencyMs, reply.bytes);
  if (instrument_.takeUnplugRequest())
    unplugLocked();
  arrived_.notify_all();
  return int(bytes.size());
}

uint32_t SimAdapter::queued() {
  std::lock_guard lock(mutex_);
  ++requests_.queueLooks;
  releaseDueLocked();
  return uint32_t(received_.size());
}

QByteArray SimAdapter::receive(int max, int timeoutMs) {
  std::unique_lock lock(mutex_);
  ++requests_.reads;
  const int64_t deadline = clock_->nowMs() + std::max(timeoutMs, 0);
  while (true) {
    releaseDueLocked();
    const int64_t now = clock_->nowMs();
    if (received_.size() >= max || now >= deadline || unplugged_)
      break;
    const int64_t next = pending_.empty() ? deadline : std::min(deadline, pending_.front().dueMs);
    if (clock_->isManual())
      clock_->advanceTo(next);
    else
      arrived_.wait_for(lock, std::chrono::milliseconds(next - now));
  }
  const QByteArray bytes = received_.left(std::max(max, 0));
  received_.remove(0, bytes.size());
  return bytes;
}

void SimAdapter::setBitMode(uint8_t mask, uint8_t mode) {
  std::lock_guard lock(mutex_);
  ++pinRequests_;
  if (!countPinWriteLocked())
    return;
  line_.bitMask = mask;
  line_.bitMode = mode;
  driveTargetLocked();
}

std::optional<QByteArray> SimAdapter::bitBang(const QByteArray &masks) {
  std::lock_guard lock(mutex_);
  ++pinRequests_;
  QByteArray levels;
  for (const char mask : masks) {
    if (!countPinWriteLocked())
      return std::nullopt;
    line_.bitMask = uint8_t(mask);
    line_.bitMode = cbusBitBang;
    driveTargetLocked();
    levels.append(char(pinsLocked()));
  }
  return levels;
}

void SimAdapter::setBitBangServed(bool served) {
  std::lock_guard lock(mutex_);
  bitBangServed_ = served;
}

int SimAdapter::pinRequests() const {
  std::lock_guard lock(mutex_);
  return pinRequests_;
}

bool SimAdapter::bitBangServed() const {
  std::lock_guard lock(mutex_);
  return bitBangServed_;
}

void SimAdapter::failAfterPinWrites(int n, bool freeze) {
  std::lock_guard lock(mutex_);
  pinWritesLeft_ = n;
  freezeOnFault_ = freeze;
  frozen_ = false;
}

bool SimAdapter::frozen() const {
  std::lock_guard lock(mutex_);
  return frozen_;
}

bool SimAdapter::countPinWriteLocked() {
  if (unplugged_ || frozen_)
    return false;
  if (pinWritesLeft_ < 0 || pinWritesLeft_-- > 0)
    return true;
  if (freezeOnFault_) {
    frozen_ = true;
  } else {
    unplugLocked();
  }
  return false;
}

uint8_t SimAdapter::pins() const {
  std::lock_guard lock(mutex_);
  ++pinRequests_;
  return pinsLocked();
}

uint8_t SimAdapter::pinsLocked() const {
  const uint8_t outputs = line_.bitMode == cbusBitBang ? uint8_t(line_.bitMask >> 4) : 0;
  const uint8_t sensed = pinTarget_ ? pinTarget_->sense() : 0;
  return uint8_t(((line_.bitMask & outputs) | (sensed & ~outputs)) & 0x0F);
}

void SimAdapter::setLatency(int ms) {
  std::lock_guard lock(mutex_);
  line_.latencyMs = ms;
}

void SimAdapter::modelLatencyTimer(bool on) {
  std::lock_guard lock(mutex_);
  modelLatency_ = on;
}

void SimAdapter::cycle() {
  std::lock_guard lock(mutex_);
  ++cycles_;
  ++generation_;
  open_ = false;
  received_.clear();
  line_.bitMask = 0;
  line_.bitMode = 0;
  driveTargetLocked();
}

SimLineState SimAdapter::lineState() const {
  std::lock_guard lock(mutex_);
  return line_;
}

void SimAdapter::setUnplugged(bool unplugged) {
  std::lock_guard lock(mutex_);
  frozen_ = false;
  if (unplugged)
    unplugLocked();
  else
    unplugged_ = false;
}

void SimAdapter::unplugLocked() {
  unplugged_ = true;
  ++generation_;
  open_ = false;
  received_.clear();
  pending_.clear();
  arrived_.notify_all();
}

bool SimAdapter::unplugged() const {
  std::lock_guard lock(mutex_);
  return unplugged_;
}

int SimAdapter::cycles() const {
  std::lock_guard lock(mutex_);
  return cycles_;
}

void SimAdapter::queueLocked(int64_t dueMs, const QByteArray &bytes) {
  // The wire keeps order: a reply never overtakes the one before it.
  if (!pending_.empty())
    dueMs = std::max(dueMs, pending_.back().dueMs);
  pending_.push_back({dueMs, bytes});
}

void SimAdapter::releaseDueLocked() {
  for (const auto &[dueMs, bytes] : instrument_.takeUnprompted())
    queueLocked(dueMs, bytes);
  const int64_t now = clock_->nowMs();
  while (!pending_.empty() && pending_.front().dueMs <= now) {
    received_.append(pending_.front().bytes);
    pending_.pop_front();
  }
}

void SimAdapter::driveTargetLocked() {
  if (!pinTarget_)
    return;
  if (line_.bitMode == cbusBitBang)
    pinTarget_->drive(uint8_t(line_.bitMask >> 4), uint8_t(line_.bitMask & 0x0F));
  else
    pinTarget_->drive(0, 0);
}

int SimAdapter::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

SimDataRequests SimAdapter::dataRequests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void SimAdapter::resetDataRequests() {
  std::lock_guard lock(mutex_);
  requests_ = {};
}
