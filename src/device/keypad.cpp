#include "device/keypad.h"

#include "device/panel_state.h"

namespace {
constexpr uint32_t keyBits = 0x3F;
constexpr uint32_t lastFrameHeldKey = 0x1000;
} // namespace

uint32_t KEY_HeldBits() { return PANEL().heldKeys; }

void KEY_SetHeld(int key, bool down) {
  if (key < 0 || key >= KEY_Count)
    return;
  const uint32_t bit = uint32_t(1) << key;
  TPanelState &panel = PANEL();
  panel.heldKeys = down ? panel.heldKeys | bit : panel.heldKeys & ~bit;
  if (down)
    panel.latchedKeys |= bit;
}

std::optional<uint8_t> KEY_TakeFrame() {
  TPanelState &panel = PANEL();
  uint32_t &held = panel.heldKeys;
  if ((held | panel.latchedKeys) == 0)
    return std::nullopt;
  const auto keys = uint8_t((held | panel.latchedKeys) & keyBits);
  panel.latchedKeys = 0;
  held = keys != 0 ? held | lastFrameHeldKey : held & ~lastFrameHeldKey;
  return keys;
}
