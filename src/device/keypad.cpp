#include "device/keypad.h"

namespace {
constexpr uint32_t keyBits = 0x3F;
constexpr uint32_t lastFrameHeldKey = 0x1000;

uint32_t heldBits = 0;
} // namespace

uint32_t KEY_HeldBits() { return heldBits; }

void KEY_SetHeld(int key, bool down) {
  if (key < 0 || key >= KEY_Count)
    return;
  const uint32_t bit = uint32_t(1) << key;
  heldBits = down ? heldBits | bit : heldBits & ~bit;
}

std::optional<uint8_t> KEY_TakeFrame() {
  if (heldBits == 0)
    return std::nullopt;
  const auto keys = uint8_t(heldBits & keyBits);
  heldBits = keys != 0 ? heldBits | lastFrameHeldKey : heldBits & ~lastFrameHeldKey;
  return keys;
}

void KEY_ResetForTests() { heldBits = 0; }
