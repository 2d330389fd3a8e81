#include "device/panel_looks.h"

#include "device/panel_colours.h"

namespace {
constexpr int thinOutline = 1;
constexpr int thickOutline = 3;
} // namespace

QColor PANEL_KeyFillColour(uint8_t state) {
  switch (state) {
  case 16:
  case 17: return PANEL_Lime; // short press
  case 32:
  case 33: return PANEL_Yellow; // long press
  case 48:
  case 49: return PANEL_Green; // continuous press
  case 128: return PANEL_Red;  // error
  default: return PANEL_Gray;  // not pressed, or unknown
  }
}

QColor PANEL_SysLedColour(uint8_t ledByte) {
  switch (ledByte & 0x03) {
  case 1: return PANEL_Lime;
  case 2: return PANEL_Red;
  case 3: return PANEL_Orange;
  default: return PANEL_Silver;
  }
}

TKeyLook PANEL_KeyLook(const TPanelStatus &status, int key) {
  const auto bit = uint8_t(1u << key);
  TKeyLook look;
  look.fill = PANEL_KeyFillColour(status.keyStates[size_t(key)]);
  look.outline = (status.alertBits & bit) != 0 ? PANEL_Red : PANEL_Black;
  look.outlineWidth = (status.outlineBits & bit) != 0 ? thickOutline : thinOutline;
  return look;
}
