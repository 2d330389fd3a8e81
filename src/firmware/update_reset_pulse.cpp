#include "firmware/update_firmware.h"

#include "foundation/tick.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ser_obj.h"

namespace {
constexpr uint32_t pulseMs = 50;
} // namespace

// The last value turns the pins back into inputs. Nothing goes out once the
// adapter is gone.
void UPD_ResetPulse() {
  if (!SER().serValid())
    return;
  SER().serSetCBus(CBUS_ProgrammerIdle);
  SYS_WaitMs(pulseMs);
  SER().serSetCBus(CBUS_ProgrammerReset);
  SYS_WaitMs(pulseMs);
  SER().serSetCBus(CBUS_ProgrammerIdle);
  SER().serSetCBus(CBUS_AllInputs);
}
