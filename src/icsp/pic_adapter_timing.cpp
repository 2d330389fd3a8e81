#include "icsp/pic_adapter_timing.h"

#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

namespace {
// The reads are a fraction of the writes in every in-circuit sequence:
// REGOUT's 16 samples beside some 1,400 pin writes per instruction pair.
constexpr double readsPerWrite = 0.03;

// The LED line's two levels with reset an output driven low (released),
// the other pins as found.
struct TLedToggle {
  uint8_t found, low, high;
};

TLedToggle ledToggle() {
  const TCTRL_BITS &c = PIC().ctrlBits;
  const uint8_t found = PIC_Image();
  const auto low =
      uint8_t((found & 0x0F & ~(c.bitRES | c.bitLED)) | (found & 0xF0) | c.bitRES << 4 | c.bitQLED);
  return {found, low, uint8_t(low | c.bitLED)};
}

bool restore(uint8_t found, QString &why) {
  PIC_WriteCBus(found);
  PIC_Flush();
  if (PIC_Ok())
    return true;
  why = PIC_ErrorText();
  return false;
}
} // namespace

bool PIC_MeasureAdapter(TPicAdapterTiming &timing, QString &why) {
  PIC_ClearError();
  const TLedToggle led = ledToggle();
  const TPicTransferClock t0 = PIC_TransferClock();
  for (int i = 0; i < PIC_MeasuredWrites && PIC_Ok(); ++i) {
    PIC_WriteCBus(i % 2 == 0 ? led.high : led.low);
    PIC_Flush();
  }
  const TPicTransferClock t1 = PIC_TransferClock();
  for (int i = 0; i < PIC_MeasuredReads && PIC_Ok(); ++i)
    PIC_ReadCBus();
  const TPicTransferClock t2 = PIC_TransferClock();
  if (!restore(led.found, why))
    return false;
  timing.msPerWrite = PIC_MsPerTransfer(t0, t1);
  timing.msPerRead = PIC_MsPerTransfer(t1, t2);
  timing.msPerTransfer = (timing.msPerWrite + readsPerWrite * timing.msPerRead) / (1 + readsPerWrite);
  return true;
}

bool PIC_MeasureQueuedWrites(double &msPerWrite, QString &why) {
  PIC_ClearError();
  const TLedToggle led = ledToggle();
  const TPicTransferClock t0 = PIC_TransferClock();
  for (int i = 0; i < PIC_MeasuredWrites; ++i)
    PIC_WriteCBus(i % 2 == 0 ? led.high : led.low);
  PIC_Flush();
  const TPicTransferClock t1 = PIC_TransferClock();
  msPerWrite = PIC_MsPerTransfer(t0, t1);
  return restore(led.found, why);
}
