// The adapter's four CBUS pins in bit-bang mode: mask bits 7..4 are the
// directions of CBUS3..0 (1 = output), bits 3..0 the levels driven. The pin
// interface queues its writes; every direct call sends them first, so the
// pins change in the order they were asked for.
#include "seriallink/ser_obj.h"

#include <utility>

void TSerObj::serSetCBus(uint8_t b) {
  pinFlush();
  ++uses;
  if (!serValid())
    return;
  driver.call("FT_SetBitMode ", [b](TFtdiAdapter &a) { return a.setBitMode(b, FT_BITMODE_CBUS); });
  record.CBus = b;
}

uint8_t TSerObj::serGetCBus() {
  pinFlush();
  uint8_t levels = 0;
  driver.call("FT_GetBitMode ", [&levels](TFtdiAdapter &a) { return a.getBitMode(levels); });
  return uint8_t((record.CBus & 0xF0) | (levels & 0x0F));
}

void TSerObj::serOffCBus() {
  pinFlush();
  ++uses;
  driver.call("FT_SetBitMode ", [](TFtdiAdapter &a) { return a.setBitMode(0, FT_BITMODE_RESET); });
  record.CBus = 0;
}

void TSerObj::pinWrite(uint8_t b) {
  pinQueue.append(char(b));
  record.CBus = b;
}

bool TSerObj::pinRead(uint8_t &levels) {
  pinSample();
  const bool ok = sendPins();
  levels = ok ? uint8_t(pinSamples.back() & 0x0F) : 0;
  if (ok)
    pinSamples.chop(1);
  return ok;
}

bool TSerObj::pinFlush() { return sendPins(); }

void TSerObj::pinSample() { pinSamplePoints.push_back(pinQueue.size()); }

QByteArray TSerObj::pinTakeSamples() { return std::exchange(pinSamples, {}); }

uint8_t TSerObj::pinImage() const { return record.CBus; }

// One validity check per transfer, not per pin.
bool TSerObj::sendPins() {
  const QByteArray masks = std::exchange(pinQueue, {});
  const std::vector<qsizetype> points = std::exchange(pinSamplePoints, {});
  if (masks.isEmpty() && points.empty())
    return true;
  ++uses;
  if (!serValid())
    return false;
  const char *label = masks.isEmpty() ? "FT_GetBitMode " : "FT_SetBitMode ";
  QByteArray levels;
  const int status = driver.call(label, [&](TFtdiAdapter &a) { return a.bitBang(masks, points, levels); });
  for (const char level : levels)
    pinSamples.append(char(level & 0x0F));
  return status == FT_OK && levels.size() == qsizetype(points.size());
}
