#pragma once
// Keys held with the mouse on the mirrored key panel; they are panel state.
#include <cstdint>
#include <optional>

// T0 ... T5.
constexpr int KEY_Count = 6;

// Bit n while key Tn is held; bit 12 remembers that the last key frame held
// a key, so exactly one release frame follows.
uint32_t KEY_HeldBits();
// Keys outside T0 ... T5 are ignored. A press stays latched until a key
// frame has carried it, so a click between two ticks still reaches the
// instrument.
void KEY_SetHeld(int key, bool down);
// The key byte to send on this tick, if a frame is due: while keys are held
// or latched and once more after their release. Notes whether the byte held
// a key.
std::optional<uint8_t> KEY_TakeFrame();
