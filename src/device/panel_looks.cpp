#include "device/panel_looks.h"

namespace {
const QColor gray{128, 128, 128};
const QColor lime{0, 255, 0};
const QColor yellow{255, 255, 0};
const QColor green{0, 128, 0};
const QColor red{255, 0, 0};
const QColor silver{192, 192, 192};
const QColor orange{255, 128, 0};
const QColor black{0, 0, 0};

constexpr int thinOutline = 1;
constexpr int thickOutline = 3;
} // namespace

QColor PANEL_KeyFillColour(uint8_t state) {
  switch (state) {
  case 16:
  case 17: return lime; // short press
  case 32:
  case 33: return yellow; // long press
  case 48:
  case 49: return green; // continuous press
  case 128: return red;  // error
  default: return gray;  // not pressed, or unknown
  }
}

QColor PANEL_SysLedColour(uint8_t ledByte) {
  switch (ledByte & 0x03) {
  case 1: return lime;
  case 2: return red;
  case 3: return orange;
  default: return silver;
  }
}

TKeyLook PANEL_KeyLook(const TPanelStatus &status, int key) {
  const auto bit = uint8_t(1u << key);
  TKeyLook look;
  look.fill = PANEL_KeyFillColour(status.keyStates[size_t(key)]);
  look.outline = (status.alertBits & bit) != 0 ? red : black;
  look.outlineWidth = (status.outlineBits & bit) != 0 ? thickOutline : thinOutline;
  return look;
}
