#pragma once
// The instrument's frame commands and their arguments, as the tool sends
// them. The simulator keeps its own table on purpose: the two must agree
// through the wire, not through a shared header.
#include <cstdint>

constexpr uint8_t DEV_LinkCheckCode = 0x2E;
constexpr uint8_t DEV_IdentityCode = 0x16;
constexpr uint16_t DEV_IdentityArgument = 0x0200;
constexpr uint8_t DEV_DisplayCode = 0x19;
constexpr uint16_t DEV_DisplayArgument = 0x0100;
constexpr uint8_t DEV_StatusCode = 0x16;
constexpr uint16_t DEV_StatusArgument = 0x0100;
constexpr uint32_t DEV_StatusRequest = 0x00000080; // the front-panel status block
constexpr uint8_t DEV_KeyCode = 0x1D;
constexpr uint16_t DEV_KeyArgument = 0x0102;
