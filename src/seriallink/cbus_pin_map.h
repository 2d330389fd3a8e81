#pragma once
// The instrument adapter's CBUS pins as the in-circuit programmer uses them.
#include <cstdint>

enum TCbusPin : int {
  CBUS_PIN_RESET = 0, // 1 holds the PIC24 in reset (MCLR low)
  CBUS_PIN_PGC = 1,
  CBUS_PIN_PGD = 2,
  CBUS_PIN_LED = 3, // activity LED, optional
  CBUS_PIN_NONE = -1,
};

// CBUS bytes: bits 7..4 directions (1 = output), bits 3..0 levels.
constexpr uint8_t CBUS_Level(TCbusPin pin) { return uint8_t(1u << pin); }
constexpr uint8_t CBUS_Output(TCbusPin pin) { return uint8_t(0x10u << pin); }
// Reset, PGC and PGD outputs, all low: the part runs.
inline constexpr uint8_t CBUS_ProgrammerIdle =
    CBUS_Output(CBUS_PIN_RESET) | CBUS_Output(CBUS_PIN_PGC) | CBUS_Output(CBUS_PIN_PGD);
// The same with reset held.
inline constexpr uint8_t CBUS_ProgrammerReset = CBUS_ProgrammerIdle | CBUS_Level(CBUS_PIN_RESET);
// Every pin an input: the adapter lets go of the part.
inline constexpr uint8_t CBUS_AllInputs = 0x00;
