#pragma once
// The instrument's front-panel status: system LED, key looks and states,
// operating time.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

#include "device/keypad.h"

// A status reply must begin with this word; any other is ignored whole.
constexpr uint32_t PANEL_StatusMagic = 0x19670006;

struct TPanelStatus {
  uint8_t sysLed = 0;      // bits 1..0 count
  uint8_t outlineBits = 0; // bit n: key Tn drawn with a thick outline
  uint8_t alertBits = 0;   // bit n: key Tn's outline red
  std::array<uint8_t, KEY_Count> keyStates{};
  // None when the counters piece does not reach the operating time.
  std::optional<uint32_t> operatingSeconds;
};

// None unless the reply begins with PANEL_StatusMagic. Missing key states
// count as 0.
std::optional<TPanelStatus> PANEL_ReadStatus(QByteArray reply);
