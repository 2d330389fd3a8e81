#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/log.h"
#include "seriallink/ser_obj.h"

namespace {
QChar pinChar(uint8_t b, uint8_t level, uint8_t direction) {
  if (b & direction)
    return (b & level) ? QLatin1Char('H') : QLatin1Char('L');
  return (b & level) ? QLatin1Char('1') : QLatin1Char('0');
}

void logPins(const char *what, uint8_t b) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  LOG_Write(QLatin1String(what) + QLatin1Char(' ') + pinChar(b, c.bitPGC, c.bitQPGC) +
            pinChar(b, c.bitPGD, c.bitQPGD));
}
} // namespace

uint8_t PIC_Image() {
  const TPicCfg &pic = PIC();
  return pic.serObj ? pic.serObj->cfg().CBus : pic.cBus;
}

void PIC_WriteCBus(uint8_t b) {
  TPicCfg &pic = PIC();
  if (pic.serObj)
    pic.serObj->serSetCBus(b);
  pic.cBus = b;
  if (pic.logLevel & PIC_LOG_PINS)
    logPins("WR", b);
}

uint8_t PIC_ReadCBus() {
  const TPicCfg &pic = PIC();
  const uint8_t b = pic.serObj ? pic.serObj->serGetCBus() : uint8_t(pic.cBus & 0xF0);
  if (pic.logLevel & PIC_LOG_PINS)
    logPins("RD", b);
  return b;
}

void PIC_DriveCtrlBits(bool on) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const uint8_t b = PIC_Image();
  PIC_WriteCBus(on ? uint8_t((b & ~c.clrBits) | c.setBits) : uint8_t((b & ~c.setBits) | c.clrBits));
}

namespace {
struct TShiftCount {
  int bits;
  bool release;
  bool read;
};

TShiftCount shiftCount(int32_t count) {
  const uint32_t magnitude = count < 0 ? uint32_t(-int64_t(count)) : uint32_t(count);
  return {int(magnitude & 0xFF), (magnitude & 0x100) != 0, count < 0};
}

void logShift(uint32_t value, const TShiftCount &n) {
  if (PIC().logLevel & PIC_LOG_PINS)
    LOG_Write(QStringLiteral("_lsb(%1,%2,%3)")
                  .arg(PIC_Hex(value, 8))
                  .arg(n.bits)
                  .arg(n.read ? QStringLiteral("True") : QStringLiteral("False")));
}

uint8_t withPgd(uint8_t b, bool high) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  return high ? uint8_t(b | c.bitPGD) : uint8_t(b & c.nitPGD);
}
} // namespace

uint16_t PIC_ShiftLsb(uint32_t value, int32_t count) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const TShiftCount n = shiftCount(count);
  logShift(value, n);
  uint8_t b = PIC_Image();
  if (c.bitLED)
    b |= c.bitQLED | c.bitLED; // one blink per transfer
  if (n.read)
    b &= c.nitQPGD;
  else
    b = withPgd(uint8_t(b | c.bitQPGD), value & 1);
  PIC_WriteCBus(b);
  uint32_t result = 0;
  for (int i = 0; i < n.bits; ++i) {
    value >>= 1;
    PIC_WriteCBus(uint8_t(b | c.bitPGC));
    if (n.read)
      result = result >> 1 | ((PIC_ReadCBus() & c.bitPGD) ? 0x80000000u : 0u);
    b = withPgd(b, value & 1);
    if (n.release && i == n.bits - 1)
      b &= c.nitQPGD & c.nitPGD;
    PIC_WriteCBus(b);
    b &= c.nitLED;
  }
  if (n.bits == 0)
    return 0;
  return uint16_t(n.bits < 32 ? result >> (32 - n.bits) : result);
}

uint16_t PIC_ShiftMsb(uint32_t value, int32_t count) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const TShiftCount n = shiftCount(count);
  if (n.bits < 32)
    value <<= 32 - n.bits;
  logShift(value, n);
  uint8_t b = PIC_Image();
  if (n.read)
    b &= c.nitQPGD;
  PIC_WriteCBus(b);
  uint32_t result = 0;
  for (int i = 0; i < n.bits; ++i) {
    if (!n.read) {
      b = withPgd(b, value & 0x80000000u);
      PIC_WriteCBus(b);
    }
    value <<= 1;
    b |= c.bitPGC;
    PIC_WriteCBus(b);
    if (n.release && i == n.bits - 1)
      b &= c.nitQPGD & c.nitPGD;
    if (n.read)
      result = result << 1 | ((PIC_ReadCBus() & c.bitPGD) ? 1u : 0u);
    b &= c.nitPGC;
    PIC_WriteCBus(b);
  }
  return uint16_t(result);
}
