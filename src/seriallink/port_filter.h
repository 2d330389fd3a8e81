#pragma once
// The filter bits of TSerObj::serQueryPorts: which ports the list offers.
#include <cstdint>

constexpr int32_t SER_ListSystemPorts = 0x001; // COM ports of the system
// FTDI adapters by their description.
constexpr int32_t SER_FilterFt230x = 0x002;    // "FT230X Basic UART"
constexpr int32_t SER_FilterWalrus = 0x004;    // "walrus"
constexpr int32_t SER_FilterFt232r = 0x008;    // "FT232R USB UART"
constexpr int32_t SER_FilterPelican = 0x010;   // "pelican"
constexpr int32_t SER_FilterPlover = 0x020;    // "plover"
constexpr int32_t SER_FilterKiwi = 0x040;      // "kiwi tester"
constexpr int32_t SER_FilterCanView = 0x080;   // "RM CANview-USB"
constexpr int32_t SER_CustomRule = 0x200;      // the description asked for
constexpr int32_t SER_AcceptUndecided = 0x400; // adapters no rule names
constexpr int32_t SER_AnyFtdiRule = 0x6FE;
// Every USB adapter kind, no plain COM ports.
constexpr int32_t SER_AllUsbAdapters = 0x7FE;
