#include "firmware/update_firmware.h"

#include "foundation/tick.h"
#include "seriallink/ser_obj.h"

namespace {
// High nibble: CBUS outputs; low nibble: levels. CBUS0 driven 1 holds the
// PIC24 in reset.
constexpr uint8_t pinsLow = 0x70;
constexpr uint8_t holdReset = 0x71;
constexpr uint8_t pinsReleased = 0x00;
constexpr uint32_t pulseMs = 50;
} // namespace

void UPD_ResetPulse() {
  SER().serSetCBus(pinsLow);
  SYS_WaitMs(pulseMs);
  SER().serSetCBus(holdReset);
  SYS_WaitMs(pulseMs);
  SER().serSetCBus(pinsLow);
  SER().serSetCBus(pinsReleased);
}
