#pragma once
// One USB-serial adapter as the D2XX driver presents it. Every backend
// (libftdi1, the vendor's D2XX library, virtual adapters over TCP, the
// in-process simulator) implements this, so the port object never knows
// which one it drives.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Status codes in D2XX numbering; 0 is success.
enum TFtStatus : int {
  FT_OK = 0,
  FT_INVALID_HANDLE = 1,
  FT_DEVICE_NOT_FOUND = 2,
  FT_DEVICE_NOT_OPENED = 3,
  FT_IO_ERROR = 4,
  FT_INSUFFICIENT_RESOURCES = 5,
  FT_INVALID_PARAMETER = 6,
  FT_INVALID_BAUD_RATE = 7,
  FT_FAILED_TO_WRITE_DEVICE = 10,
  FT_INVALID_ARGS = 16,
  FT_OTHER_ERROR = 17,
};

// D2XX bit modes.
inline constexpr uint8_t FT_BITMODE_RESET = 0x00;
inline constexpr uint8_t FT_BITMODE_CBUS = 0x20;

class TFtdiAdapter {
public:
  virtual ~TFtdiAdapter() = default;

  virtual int setBaudRate(int baud) = 0;
  // bits 7 or 8; stop 0 = one, 2 = two; parity 0 none .. 4 space
  virtual int setDataCharacteristics(int bits, int stop, int parity) = 0;
  virtual int setFlowControlNone(uint8_t xon, uint8_t xoff) = 0;
  virtual int setRts(bool on) = 0;
  virtual int setDtr(bool on) = 0;
  virtual int getModemStatus(uint32_t &status) = 0;
  // mask 1 = receive side, 2 = transmit side
  virtual int purge(int mask) = 0;
  virtual int setTimeouts(int readMs, int writeMs) = 0;
  virtual int getQueueStatus(uint32_t &rxBytes) = 0;
  // Returns when count bytes arrived or the read time-out passed.
  virtual int read(char *dst, int count, int &got) = 0;
  virtual int write(const char *src, int count, int &written) = 0;
  virtual int setLatencyTimer(uint8_t ms) = 0;
  // mode 0x20: CBUS bit-bang, mask bits 7..4 directions of CBUS3..0, 3..0 levels
  virtual int setBitMode(uint8_t mask, uint8_t mode) = 0;
  virtual int getBitMode(uint8_t &pins) = 0;
  // CBUS bit-bang writes in order, stopping at the first failure. Each entry
  // of sampleAfter (ascending) is a count of writes: the pin levels right
  // after that many writes are appended to samples. An adapter that can
  // queue the writes sends them as one transfer and takes the samples from
  // its answer; here each sample is a read at its point.
  virtual int bitBang(const QByteArray &masks, const std::vector<qsizetype> &sampleAfter,
                      QByteArray &samples) {
    auto next = sampleAfter.cbegin();
    for (qsizetype written = 0;; ++written) {
      for (; next != sampleAfter.cend() && *next <= written; ++next) {
        uint8_t levels = 0;
        if (const int status = getBitMode(levels); status != FT_OK)
          return status;
        samples.append(char(levels));
      }
      if (written == masks.size())
        return FT_OK;
      if (const int status = setBitMode(uint8_t(masks[written]), FT_BITMODE_CBUS); status != FT_OK)
        return status;
    }
  }
  virtual int cyclePort() = 0;
  virtual int stopInTask() = 0;
  virtual int restartInTask() = 0;
  // Releases the device; an adapter that is destroyed without it releases
  // it too. A gone device reports its failure here.
  virtual int close() { return FT_OK; }
  // The port's validity check. The driver answers it from its own state, so
  // it costs no transfer; adapters without such state ask the queue.
  virtual int checkAlive() {
    uint32_t rxBytes = 0;
    return getQueueStatus(rxBytes);
  }
  // A simulated instrument stands behind it, not a real one.
  virtual bool simulated() const { return false; }
};

struct TFtdiDeviceInfo {
  QString serial;
  QString description;
  int comNumber = 0; // 0 = no COM port
  // The system's serial port for the same device (e.g. /dev/ttyUSB0), empty
  // when none, so discovery can list the device in its USB form only.
  QString systemPort;
};

// An adapter that was reached but gave no answer within its limit: a frozen
// adapter, or the server of a virtual one. serial is empty when it never
// said its name.
struct TFtdiUnanswered {
  QString serial;
  QString where; // how it is reached (an endpoint), for the user
};

// A source of adapters: lists what it can reach and opens by serial number.
class TFtdiBackend {
public:
  virtual ~TFtdiBackend() = default;
  virtual QString name() const = 0;
  virtual std::vector<TFtdiDeviceInfo> listDevices() = 0;
  // On failure returns null and sets status.
  virtual std::unique_ptr<TFtdiAdapter> openBySerial(const QString &serial, int &status) = 0;
  // Driver library version as 0x00MMmmpp; 0 when the backend has none or
  // loads its library only to open an adapter.
  virtual uint32_t libraryVersion() const { return 0; }
  // Adapters whose last request, in a listing, an open or while open, went
  // unanswered; an answer takes one off again.
  virtual std::vector<TFtdiUnanswered> unanswered() const { return {}; }
};
