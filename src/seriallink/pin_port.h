#pragma once
// Bit-bang pins as a programmer drives them: writes are queued and go out
// together at the next read or flush, so a burst of pin changes costs one
// transfer where the adapter can take it so. A failed transfer is reported
// by the read or flush that carried it. A sample point queued among the
// writes is taken as they go out, so reading a word the part clocks out
// costs no round trip per bit.
#include <QByteArray>
#include <cstdint>

class TPinPort {
public:
  virtual ~TPinPort() = default;
  // Queues one CBUS byte: bits 7..4 directions of CBUS3..0, bits 3..0 levels.
  virtual void pinWrite(uint8_t b) = 0;
  // Sends what is queued, then reads the four pin levels into bits 3..0.
  virtual bool pinRead(uint8_t &levels) = 0;
  // Sends what is queued.
  virtual bool pinFlush() = 0;
  // Queues a sample point: the pin levels right after the last queued write.
  virtual void pinSample() = 0;
  // The levels of the sample points sent so far, in order, bits 3..0; taken
  // once. After a failed read or flush some may be missing.
  virtual QByteArray pinTakeSamples() = 0;
  // The last byte written, queued or sent.
  virtual uint8_t pinImage() const = 0;
};
