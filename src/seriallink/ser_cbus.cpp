// The adapter's four CBUS pins in bit-bang mode: mask bits 7..4 are the
// directions of CBUS3..0 (1 = output), bits 3..0 the levels driven.
#include "seriallink/ser_obj.h"

namespace {
constexpr uint8_t CbusBitBang = 0x20;
constexpr uint8_t SerialMode = 0x00;
} // namespace

void TSerObj::serSetCBus(uint8_t b) {
  if (!serValid())
    return;
  driver.call("FT_SetBitMode ", [b](TFtdiAdapter &a) { return a.setBitMode(b, CbusBitBang); });
  record.CBus = b;
}

uint8_t TSerObj::serGetCBus() {
  uint8_t levels = 0;
  driver.call("FT_GetBitMode ", [&levels](TFtdiAdapter &a) { return a.getBitMode(levels); });
  return uint8_t((record.CBus & 0xF0) | (levels & 0x0F));
}

void TSerObj::serOffCBus() {
  driver.call("FT_SetBitMode ", [](TFtdiAdapter &a) { return a.setBitMode(0, SerialMode); });
  record.CBus = 0;
}
