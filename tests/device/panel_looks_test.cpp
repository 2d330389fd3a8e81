// Key and LED colours from the instrument's front-panel status.
#include "device/panel_looks.h"

#include <gtest/gtest.h>

namespace {
const QColor gray{128, 128, 128};
const QColor lime{0, 255, 0};
const QColor yellow{255, 255, 0};
const QColor green{0, 128, 0};
const QColor red{255, 0, 0};
const QColor silver{192, 192, 192};
const QColor orange{255, 128, 0};
const QColor black{0, 0, 0};

TEST(PanelLooks, KeyFillByState) {
  const std::pair<uint8_t, QColor> table[] = {
      {0, gray},   {16, lime}, {17, lime}, {32, yellow}, {33, yellow}, {48, green}, {49, green}, {128, red},
      {200, gray}, {1, gray},  {18, gray}, {34, gray},   {50, gray},   {129, gray}, {255, gray},
  };
  for (const auto &[state, colour] : table)
    EXPECT_EQ(PANEL_KeyFillColour(state), colour) << int(state);
}

TEST(PanelLooks, SystemLedFromItsTwoLowBits) {
  const std::pair<uint8_t, QColor> table[] = {
      {0x00, silver}, {0x01, lime}, {0x02, red}, {0x03, orange}, {0x07, orange}, {0xFC, silver}, {0x81, lime},
  };
  for (const auto &[byte, colour] : table)
    EXPECT_EQ(PANEL_SysLedColour(byte), colour) << int(byte);
}

TEST(PanelLooks, OutlineWidthAndColourPerKeyBit) {
  TPanelStatus status;
  status.outlineBits = 0x21; // T0 and T5 thick
  status.alertBits = 0x06;   // T1 and T2 red
  status.keyStates = {17, 0, 128, 33, 49, 200};
  const TKeyLook expected[] = {
      {lime, black, 3},   {gray, red, 1},    {red, red, 1},
      {yellow, black, 1}, {green, black, 1}, {gray, black, 3},
  };
  for (int n = 0; n < KEY_Count; ++n) {
    const TKeyLook look = PANEL_KeyLook(status, n);
    EXPECT_EQ(look.fill, expected[n].fill) << n;
    EXPECT_EQ(look.outline, expected[n].outline) << n;
    EXPECT_EQ(look.outlineWidth, expected[n].outlineWidth) << n;
  }
}
} // namespace
