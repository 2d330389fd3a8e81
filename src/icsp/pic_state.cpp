#include "icsp/pic_state.h"

#include "foundation/log.h"
#include "icsp/pic_family.h"
#include "icsp/pic_wire.h"
#include "seriallink/cbus_pin_map.h"

namespace {
uint8_t pinMask(int pin) { return pin < 0 || pin > 3 ? uint8_t(0) : uint8_t(1u << pin); }

TCTRL_BITS ctrlBitsFor(int res, int pgc, int pgd, int led, uint8_t clrBits, uint8_t setBits) {
  TCTRL_BITS c;
  c.bitRES = pinMask(res);
  c.bitPGC = pinMask(pgc);
  c.bitPGD = pinMask(pgd);
  c.bitLED = pinMask(led);
  c.nitRES = uint8_t(~c.bitRES);
  c.nitPGC = uint8_t(~c.bitPGC);
  c.nitPGD = uint8_t(~c.bitPGD);
  c.nitLED = uint8_t(~c.bitLED);
  c.bitQPGC = uint8_t(c.bitPGC << 4);
  c.bitQPGD = uint8_t(c.bitPGD << 4);
  c.bitQLED = uint8_t(c.bitLED << 4);
  c.nitQPGD = uint8_t(~c.bitQPGD);
  c.clrBits = clrBits;
  c.setBits = setBits;
  return c;
}

TPicCfg startState() {
  TPicCfg fresh;
  fresh.ctrlBits = ctrlBitsFor(CBUS_PIN_RESET, CBUS_PIN_PGC, CBUS_PIN_PGD, CBUS_PIN_NONE, 0, 0);
  fresh.ops = &PIC_FamilyOps(PIC_FAMILY_NONE);
  return fresh;
}
} // namespace

TPicCfg &PIC() {
  static TPicCfg state = startState();
  return state;
}

void PIC_Reset() { PIC() = startState(); }

void PIC_Setup(TPinPort *port, int res, int pgc, int pgd, int led, uint8_t clrBits, uint8_t setBits) {
  PIC().serObj = port;
  PIC_SetPins(res, pgc, pgd, led, clrBits, setBits);
}

void PIC_SetPins(int res, int pgc, int pgd, int led, uint8_t clrBits, uint8_t setBits) {
  PIC().ctrlBits = ctrlBitsFor(res, pgc, pgd, led, clrBits, setBits);
}

void PIC_ClearError() {
  PIC().err = TERROR_OBJECT{};
  PIC().adapterFailed = false;
}

void PIC_Error(TPicError code, const QString &text) {
  TERROR_OBJECT &err = PIC().err;
  if (err.cod == 0) {
    err.cod = code;
    err.msg = text;
    LOG_WriteTimed(PIC_ErrorText());
  }
  ++err.cnt;
}

QString PIC_ErrorText() {
  const TERROR_OBJECT &err = PIC().err;
  if (err.cod == 0)
    return {};
  return QStringLiteral("ERROR(%1)-[%2]").arg(err.cod).arg(err.msg);
}

bool PIC_Ok() { return PIC().err.cod == 0; }

bool PIC_Finish() { return PIC_Flush() && PIC_Ok(); }

QString PIC_Hex(uint32_t value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}
