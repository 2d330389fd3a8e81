#pragma once
// An FT232R as its USB endpoints see it: the FTDI vendor requests on the
// control endpoint, bulk OUT bytes into the adapter's serial line, bulk IN
// packets of two modem status bytes and up to 62 data bytes. Behind it sits
// a SimAdapter (the instrument and, through its CBUS pins, the PIC24), so
// the USB path and the other adapter paths drive the same models. It keeps
// what the host asked for, for tests and benchmarks to look at.
#include "sim_adapter.h"
#include "sim_session.h"

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct SimUsbSetup {
  uint8_t requestType = 0;
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
  uint16_t length = 0;
};

// A control transfer's outcome: IN data, or a stall for a request the chip
// does not know.
struct SimUsbAnswer {
  bool stall = false;
  QByteArray data;
};

struct SimUsbCounters {
  int control = 0;
  int bulkOut = 0;
  int bulkIn = 0;
  // bulk IN transfers that carried data after the status bytes
  int bulkInWithData = 0;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
  int cbusWrites = 0; // set-bit-mode requests in CBUS bit-bang mode
  int pinReads = 0;
};

// FTDI vendor requests (bRequest).
enum SimFtdiRequest : uint8_t {
  FTDI_Reset = 0x00,
  FTDI_ModemCtrl = 0x01,
  FTDI_SetFlowCtrl = 0x02,
  FTDI_SetBaudRate = 0x03,
  FTDI_SetData = 0x04,
  FTDI_PollModemStatus = 0x05,
  FTDI_SetEventChar = 0x06,
  FTDI_SetErrorChar = 0x07,
  FTDI_SetLatencyTimer = 0x09,
  FTDI_GetLatencyTimer = 0x0A,
  FTDI_SetBitMode = 0x0B,
  FTDI_ReadPins = 0x0C,
  FTDI_ReadEeprom = 0x90,
};

// The baud rate an FT232R divisor gives (wValue, and wIndex for the high
// bits); 0 for none.
int SIM_Ft232rBaud(uint16_t value, uint16_t index);

class SimFt232r {
public:
  static constexpr int PacketSize = 64;

  SimFt232r(std::shared_ptr<SimAdapter> adapter, SimAdapterName name);

  SimAdapter &adapter() { return *adapter_; }
  const SimAdapterName &name() const { return name_; }
  // The USB device descriptor and the configuration with one interface and
  // its two bulk endpoints, as the kernel shows them in sysfs.
  static QByteArray descriptors();

  SimUsbAnswer control(const SimUsbSetup &setup, const QByteArray &outData);
  // Every vendor control transfer takes this long before it is answered,
  // as a real chip's round trip does; 0 (the default) answers at once.
  void setControlDelay(std::chrono::microseconds delay);
  // The vendor control transfer n from now, and every one after it, stalls:
  // a chip that stopped taking requests. -1 (the default) never.
  void stallControlAfter(int n);
  void bulkOut(const QByteArray &bytes);
  // One bulk IN transfer of up to max bytes: whole packets, the last one
  // short. With nothing to send the chip answers its status bytes alone
  // once its latency timer runs out; a manual clock moves by that time.
  QByteArray bulkIn(int max);

  SimUsbCounters counters() const;
  // Vendor requests with their wValue and wIndex, in order.
  std::vector<SimUsbSetup> requests() const;
  int requestCount(uint8_t request) const;
  void clearLog();

private:
  SimUsbAnswer vendorIn(const SimUsbSetup &setup);
  bool vendorOut(const SimUsbSetup &setup);
  SimUsbAnswer standard(const SimUsbSetup &setup) const;

  std::shared_ptr<SimAdapter> adapter_;
  SimAdapterName name_;
  mutable std::mutex mutex_;
  SimUsbCounters counters_;
  std::vector<SimUsbSetup> requests_;
  std::map<uint8_t, int> requestCounts_;
  std::chrono::microseconds controlDelay_{0};
  int controlsBeforeStall_ = -1;
};
