#include "device/panel_exchange.h"

#include "device/display_render.h"
#include "device/frame_protocol.h"
#include "device/keypad.h"
#include "device/panel_looks.h"
#include "device/panel_state.h"
#include "device/panel_status.h"
#include "foundation/bytes.h"
#include "foundation/format.h"
#include "foundation/shell.h"

namespace {
constexpr uint8_t displayCode = 0x19;
constexpr uint16_t displayArgument = 0x0100;
constexpr uint8_t statusCode = 0x16;
constexpr uint16_t statusArgument = 0x0100;
constexpr uint32_t statusRequest = 0x00000080;
constexpr uint8_t keyCode = 0x1D;
constexpr uint16_t keyArgument = 0x0102;
// Hours with six digits and thousandths.
constexpr int hoursFormat = 7;

void showStatus(TPanelState &panel, const TPanelStatus &status) {
  panel.sysLed = PANEL_SysLedColour(status.sysLed);
  for (int n = 0; n < KEY_Count; ++n)
    panel.keys[size_t(n)] = PANEL_KeyLook(status, n);
}
} // namespace

void PANEL_Exchange() {
  TPanelState &panel = PANEL();
  DSP_Render(DEV_Command(displayCode, displayArgument, {}), panel.display);

  // A status that is not the instrument's also holds back the keys.
  const std::optional<TPanelStatus> status =
      PANEL_ReadStatus(DEV_Command(statusCode, statusArgument, BYT_FromLE(4, statusRequest)));
  if (status) {
    if (status->operatingSeconds)
      panel.devHrs = FMT_Hours(*status->operatingSeconds, hoursFormat);
    if (const std::optional<uint8_t> keys = KEY_TakeFrame())
      DEV_Command(keyCode, keyArgument, QByteArray(1, char(*keys)));
    showStatus(panel, *status);
  }
  SHELL().panelChanged();
}
