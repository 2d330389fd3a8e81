#pragma once
// One USB-serial adapter with the instrument behind it: the request set of
// the virtual adapter protocol as plain calls. The TCP server and the
// in-process backend both drive it; all calls are thread-safe.
#include "sim_clock.h"
#include "sim_frame.h"
#include "sim_instrument.h"
#include "sim_pin_target.h"

#include <QByteArray>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// Line and mode settings as the host last set them.
struct SimLineState {
  int baud = 9600;
  int dataBits = 8;
  int stopBits = 0;
  int parity = 0;
  bool rts = false;
  bool dtr = false;
  int latencyMs = 16;
  uint8_t bitMask = 0;
  uint8_t bitMode = 0;
};

// The client's data requests so far: sends, queue looks and reads.
struct SimDataRequests {
  int transmits = 0;
  int queueLooks = 0;
  int reads = 0;
  int total() const { return transmits + queueLooks + reads; }
};

class SimAdapter {
public:
  explicit SimAdapter(std::shared_ptr<SimClock> clock = SimClock::system());

  SimInstrument &instrument() { return instrument_; }
  const std::shared_ptr<SimClock> &clock() const { return clock_; }
  void setPinTarget(SimPinTarget *target);

  // The claim of one client; false when another holds it.
  bool open();
  void close();
  bool isOpen() const;

  void setBaud(int baud);
  void setData(int bits, int stop, int parity);
  void setRts(bool on);
  void setDtr(bool on);
  uint32_t modemStatus() const;
  void purge(int mask);
  int transmit(const QByteArray &bytes);
  uint32_t queued();
  // Up to max bytes once max wait or timeoutMs has passed.
  QByteArray receive(int max, int timeoutMs);
  void setBitMode(uint8_t mask, uint8_t mode);
  uint8_t pins() const;
  // Queued CBUS bit-bang writes: the pin levels after each. Empty when the
  // adapter died or froze on the way (the rest is not applied).
  std::optional<QByteArray> bitBang(const QByteArray &masks);
  // Version 1 servers know no BITBANG.
  void setBitBangServed(bool served);
  bool bitBangServed() const;
  // BITMODE, PINS and BITBANG requests so far: what the host's pin traffic
  // costs in round trips.
  int pinRequests() const;
  void setLatency(int ms);
  // Replies wait in the adapter for the latency timer the host set, as an
  // FTDI chip holds a short reply; off, they are handed over when due.
  void modelLatencyTimer(bool on);
  // The adapter re-enumerates: the claim is dropped, bit-bang mode ends.
  void cycle();
  SimLineState lineState() const;
  SimDataRequests dataRequests() const;
  void resetDataRequests();

  // Unplugged, the adapter is gone: every client operation fails.
  void setUnplugged(bool unplugged);
  bool unplugged() const;
  int cycles() const;
  // After n more bit-bang writes the adapter is unplugged or, frozen, stops
  // answering while it keeps the connection; n < 0 clears the fault.
  void failAfterPinWrites(int n, bool freeze);
  bool frozen() const;
  // Bumped by every unplug and cycle: a handle opened before is dead then,
  // as a D2XX handle is once its device re-enumerates.
  int generation() const;

private:
  void queueLocked(int64_t dueMs, const QByteArray &bytes);
  void releaseDueLocked();
  void driveTargetLocked();
  uint8_t pinsLocked() const;
  void unplugLocked();
  // false once a pin fault has struck
  bool countPinWriteLocked();

  std::shared_ptr<SimClock> clock_;
  SimInstrument instrument_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  SimFrameReader reader_;
  SimLineState line_;
  bool modelLatency_ = false;
  SimPinTarget *pinTarget_ = nullptr;
  struct Pending {
    int64_t dueMs;
    QByteArray bytes;
  };
  std::deque<Pending> pending_;
  SimDataRequests requests_;
  QByteArray received_;
  bool open_ = false;
  bool unplugged_ = false;
  bool frozen_ = false;
  bool bitBangServed_ = true;
  mutable int pinRequests_ = 0;
  int pinWritesLeft_ = -1;
  bool freezeOnFault_ = false;
  int cycles_ = 0;
  int generation_ = 0;
};
