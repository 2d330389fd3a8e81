#include "device/panel_exchange.h"

#include "device/display_render.h"
#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "device/keypad.h"
#include "device/panel_looks.h"
#include "device/panel_state.h"
#include "device/panel_status.h"
#include "foundation/bytes.h"
#include "foundation/format.h"
#include "foundation/shell.h"

namespace {
void showDisplay(TPanelState &panel, const QByteArray &reply) {
  if (reply == panel.drawnReply && panel.display.cacheKey() == panel.drawnKey)
    return;
  DSP_Render(reply, panel.display);
  panel.drawnReply = reply;
  panel.drawnKey = panel.display.cacheKey();
}

void showStatus(TPanelState &panel, const TPanelStatus &status) {
  panel.sysLed = PANEL_SysLedColour(status.sysLed);
  for (int n = 0; n < KEY_Count; ++n)
    panel.keys[size_t(n)] = PANEL_KeyLook(status, n);
}
} // namespace

void PANEL_Exchange() {
  TPanelState &panel = PANEL();
  showDisplay(panel, DEV_Command(DEV_DisplayCode, DEV_DisplayArgument, {}));

  // A status that is not the instrument's also holds back the keys.
  const std::optional<TPanelStatus> status =
      PANEL_ReadStatus(DEV_Command(DEV_StatusCode, DEV_StatusArgument, BYT_FromLE(4, DEV_StatusRequest)));
  if (status) {
    if (status->operatingSeconds)
      panel.devHrs = FMT_Hours(*status->operatingSeconds, FMT_PanelHours);
    if (const std::optional<uint8_t> keys = KEY_TakeFrame())
      DEV_Command(DEV_KeyCode, DEV_KeyArgument, QByteArray(1, char(*keys)));
    showStatus(panel, *status);
  }
  SHELL().panelChanged();
}
