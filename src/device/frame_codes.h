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
// The running firmware's flash service.
constexpr uint8_t DEV_FlashCode = 0x10;
constexpr uint16_t DEV_FlashQueryArgument = 0x0701;
constexpr uint16_t DEV_FlashEraseArgument = 0x0703;
constexpr uint16_t DEV_FlashWriteArgument = 0x0704;
constexpr uint16_t DEV_FlashLoaderArgument = 0x0705;
constexpr uint8_t DEV_ParameterCode = 0x1E;
constexpr uint16_t DEV_DescriptorArgument = 0x0101;
constexpr uint16_t DEV_ValueTextArgument = 0x0102;
constexpr uint16_t DEV_ReadValueArgument = 0x0106;
constexpr uint16_t DEV_WriteValueArgument = 0x0107;
constexpr uint16_t DEV_CountRequest = 0xFFFF; // in place of an index: how many
constexpr uint8_t DEV_EndImportCode = 0x16;
constexpr uint16_t DEV_EndImportArgument = 0x0101;
