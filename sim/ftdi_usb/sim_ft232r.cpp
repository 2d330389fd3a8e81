#include "sim_ft232r.h"

#include <algorithm>
#include <array>
#include <thread>

namespace {
constexpr uint8_t cbusBitBang = 0x20;
constexpr uint8_t typeVendor = 0x40;
constexpr uint8_t typeMask = 0x60;
constexpr uint8_t directionIn = 0x80;
constexpr uint8_t getDescriptor = 0x06;
// Byte 0 of every IN packet: bits 3..0 always 0001, then the modem lines;
// byte 1: transmitter empty.
constexpr uint8_t statusLow = 0x01;
constexpr uint8_t lineStatus = 0x60;

QByteArray stringDescriptor(const QString &text) {
  QByteArray bytes;
  bytes.append(char(2 + 2 * text.size()));
  bytes.append(char(0x03));
  for (const QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}
} // namespace

int SIM_Ft232rBaud(uint16_t value, uint16_t index) {
  const uint32_t encoded = value | uint32_t(index) << 16;
  if (encoded == 0)
    return 3000000;
  if (encoded == 1)
    return 2000000;
  // Sub-integer divisor codes in eighths: 0, 1/2, 1/4, 1/8, 3/8, 5/8, 3/4, 7/8.
  static constexpr std::array<uint32_t, 8> eighths{0, 4, 2, 1, 3, 5, 6, 7};
  const uint32_t divisor = (encoded & 0x3FFF) * 8 + eighths[(encoded >> 14) & 7];
  return divisor == 0 ? 0 : int((24000000 + divisor / 2) / divisor);
}

SimFt232r::SimFt232r(std::shared_ptr<SimAdapter> adapter, SimAdapterName name)
    : adapter_(std::move(adapter)), name_(std::move(name)) {}

QByteArray SimFt232r::descriptors() {
  static const uint8_t bytes[] = {// device: USB 2.0, 64-byte control endpoint, 0403:6001, bcdDevice 6.00
                                  // (the FT232R), strings 1..3, one configuration
                                  0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x03, 0x04, 0x01, 0x60,
                                  0x00, 0x06, 0x01, 0x02, 0x03, 0x01,
                                  // configuration 1: one interface, bus powered, 90 mA
                                  0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xA0, 0x2D,
                                  // interface 0: vendor class, two endpoints
                                  0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0x02,
                                  // bulk IN 0x81 and bulk OUT 0x02, 64 bytes
                                  0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00, 0x07, 0x05, 0x02, 0x02, 0x40,
                                  0x00, 0x00};
  return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

void SimFt232r::setControlDelay(std::chrono::microseconds delay) {
  std::lock_guard lock(mutex_);
  controlDelay_ = delay;
}

void SimFt232r::stallControlAfter(int n) {
  std::lock_guard lock(mutex_);
  controlsBeforeStall_ = n;
}

SimUsbAnswer SimFt232r::control(const SimUsbSetup &setup, const QByteArray &outData) {
  (void)outData; // no request of this chip carries OUT data
  std::chrono::microseconds delay{0};
  bool stall = false;
  {
    std::lock_guard lock(mutex_);
    ++counters_.control;
    if ((setup.requestType & typeMask) == typeVendor) {
      requests_.push_back(setup);
      ++requestCounts_[setup.request];
      stall = controlsBeforeStall_ == 0;
      if (controlsBeforeStall_ > 0)
        --controlsBeforeStall_;
    }
    delay = controlDelay_;
  }
  if ((setup.requestType & typeMask) != typeVendor)
    return standard(setup);
  if (stall)
    return {true, {}};
  if (delay.count() > 0)
    std::this_thread::sleep_for(delay);
  if (setup.requestType & directionIn)
    return vendorIn(setup);
  return {!vendorOut(setup), {}};
}

SimUsbAnswer SimFt232r::standard(const SimUsbSetup &setup) const {
  if (setup.request != getDescriptor || !(setup.requestType & directionIn))
    return {};
  const int type = setup.value >> 8;
  const int number = setup.value & 0xFF;
  QByteArray data;
  if (type == 0x01) {
    data = descriptors().left(18);
  } else if (type == 0x02) {
    data = descriptors().mid(18);
  } else if (type == 0x03 && number == 0) {
    data = QByteArray("\x04\x03\x09\x04", 4);
  } else if (type == 0x03 && number <= 3) {
    const QString texts[] = {QStringLiteral("FTDI"), name_.description, name_.serial};
    data = stringDescriptor(texts[number - 1]);
  } else {
    return {true, {}};
  }
  return {false, data.left(setup.length)};
}

bool SimFt232r::vendorOut(const SimUsbSetup &setup) {
  SimAdapter &a = *adapter_;
  switch (setup.request) {
  case FTDI_Reset:
    // libftdi's names: 1 flushes what the host sends, 2 what it receives.
    if (setup.value == 0)
      a.purge(3);
    else
      a.purge(setup.value == 2 ? 1 : 2);
    return true;
  case FTDI_ModemCtrl:
    if (setup.value & 0x0100)
      a.setDtr(setup.value & 0x01);
    if (setup.value & 0x0200)
      a.setRts(setup.value & 0x02);
    return true;
  case FTDI_SetFlowCtrl:
  case FTDI_SetEventChar:
  case FTDI_SetErrorChar: return true;
  case FTDI_SetBaudRate: {
    const int baud = SIM_Ft232rBaud(setup.value, setup.index);
    if (baud > 0)
      a.setBaud(baud);
    return baud > 0;
  }
  case FTDI_SetData: {
    const int stop = (setup.value >> 11) & 3;
    a.setData(setup.value & 0xFF, stop == 2 ? 2 : 0, (setup.value >> 8) & 7);
    return true;
  }
  case FTDI_SetLatencyTimer: a.setLatency(setup.value & 0xFF); return true;
  case FTDI_SetBitMode: {
    const uint8_t mode = uint8_t(setup.value >> 8);
    if (mode == cbusBitBang) {
      std::lock_guard lock(mutex_);
      ++counters_.cbusWrites;
    }
    a.setBitMode(uint8_t(setup.value & 0xFF), mode);
    return true;
  }
  default: return false;
  }
}

SimUsbAnswer SimFt232r::vendorIn(const SimUsbSetup &setup) {
  QByteArray data;
  switch (setup.request) {
  case FTDI_PollModemStatus:
    data.append(char(statusLow | (adapter_->modemStatus() & 0xF0)));
    data.append(char(lineStatus));
    break;
  case FTDI_GetLatencyTimer: data.append(char(adapter_->lineState().latencyMs)); break;
  case FTDI_ReadPins: {
    {
      std::lock_guard lock(mutex_);
      ++counters_.pinReads;
    }
    data.append(char(adapter_->pins()));
    break;
  }
  case FTDI_ReadEeprom: {
    // An EEPROM as the chip leaves the factory: vendor and product id,
    // the rest blank.
    const uint16_t word = setup.index == 1 ? 0x0403 : setup.index == 2 ? 0x6001 : 0xFFFF;
    data.append(char(word & 0xFF));
    data.append(char(word >> 8));
    break;
  }
  default: return {true, {}};
  }
  return {false, data.left(setup.length)};
}

void SimFt232r::bulkOut(const QByteArray &bytes) {
  {
    std::lock_guard lock(mutex_);
    ++counters_.bulkOut;
    counters_.bytesOut += bytes.size();
  }
  adapter_->transmit(bytes);
}

QByteArray SimFt232r::bulkIn(int max) {
  const uint8_t status0 = uint8_t(statusLow | (adapter_->modemStatus() & 0xF0));
  QByteArray transfer;
  int carried = 0;
  while (transfer.size() + 2 <= max) {
    const int room = std::min(PacketSize, int(max - transfer.size())) - 2;
    const QByteArray data = adapter_->receive(room, 0);
    transfer.append(char(status0));
    transfer.append(char(lineStatus));
    transfer.append(data);
    carried += int(data.size());
    if (data.size() < room)
      break;
  }
  if (carried == 0 && adapter_->clock()->isManual())
    adapter_->clock()->advance(std::max(adapter_->lineState().latencyMs, 1));
  std::lock_guard lock(mutex_);
  ++counters_.bulkIn;
  counters_.bytesIn += carried;
  if (carried > 0)
    ++counters_.bulkInWithData;
  return transfer;
}

SimUsbCounters SimFt232r::counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

std::vector<SimUsbSetup> SimFt232r::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int SimFt232r::requestCount(uint8_t request) const {
  std::lock_guard lock(mutex_);
  const auto it = requestCounts_.find(request);
  return it == requestCounts_.end() ? 0 : it->second;
}

void SimFt232r::clearLog() {
  std::lock_guard lock(mutex_);
  counters_ = {};
  requests_.clear();
  requestCounts_.clear();
}
