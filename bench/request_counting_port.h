#pragma once
// What the tool asks of a virtual adapter, counted as its client sends it:
// queued pin writes leave as BITBANG requests of at most 1024 writes at the
// next read or flush, a read or sample with nothing queued before it is a
// PINS request.
#include "seriallink/pin_port.h"
#include "seriallink/ser_obj.h"

#include <cstdint>

class TRequestCountingPort : public TPinPort {
public:
  void pinWrite(uint8_t b) override {
    ++queued;
    SER().pinWrite(b);
  }
  bool pinRead(uint8_t &levels) override {
    send(true);
    ++reads;
    return SER().pinRead(levels);
  }
  bool pinFlush() override {
    send(false);
    return SER().pinFlush();
  }
  uint8_t pinImage() const override { return SER().pinImage(); }
  // A sample rides on the BITBANG answer of the writes before it; one with
  // none queued is a PINS request.
  void pinSample() override {
    requests += queued == 0 ? 1 : 0;
    ++reads;
    SER().pinSample();
  }
  QByteArray pinTakeSamples() override { return SER().pinTakeSamples(); }
  // CBUS transfers so far: every pin write, queued or sent, and every read.
  int64_t transfers() const { return writes + queued + reads; }

  int64_t requests = 0;
  int64_t writes = 0;
  int64_t reads = 0;

private:
  void send(bool read) {
    requests += queued > 0 ? (queued + maxBitBangWrites - 1) / maxBitBangWrites : read ? 1 : 0;
    writes += queued;
    queued = 0;
  }
  static constexpr int64_t maxBitBangWrites = 1024;
  int64_t queued = 0;
};
