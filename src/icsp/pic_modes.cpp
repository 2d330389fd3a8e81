#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/log.h"

namespace {
constexpr uint32_t ICSP_KEY = 0x4D434851;
constexpr uint32_t EICSP_KEY = 0x4D434850;

// Reset released, clock and data driven low, reset held, key clocked in,
// reset released: the part starts in the mode the key names.
void enterWithKey(uint32_t key) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  PIC().executiveBusy = false;
  PIC_WaitMs(2);
  PIC_WriteCBus(uint8_t((PIC_Image() | c.bitQPGC | c.bitQPGD) & c.nitPGC & c.nitPGD));
  PIC_WaitMs(2);
  PIC_WriteCBus(uint8_t(PIC_Image() | c.bitRES));
  PIC_WaitMs(5);
  PIC_ShiftMsb(key, 32);
  PIC_WaitMs(5);
  PIC_WriteCBus(uint8_t(PIC_Image() & c.nitRES));
  PIC_WaitMs(50);
}
} // namespace

void PIC_EnterIcsp() {
  if (PIC().logLevel & PIC_LOG_MODE)
    LOG_Write(QStringLiteral("mode[ICSP]"));
  PIC_WaitMs(2);
  PIC_WriteCBus(uint8_t(PIC_Image() & PIC().ctrlBits.nitRES));
  enterWithKey(ICSP_KEY);
  PIC_ShiftLsb(0, 5);
  PIC_Flush();
}

void PIC_EnterEicsp() {
  if (PIC().logLevel & PIC_LOG_MODE)
    LOG_Write(QStringLiteral("mode[EICSP]"));
  enterWithKey(EICSP_KEY);
}
