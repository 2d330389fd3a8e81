#pragma once
// What a read takes out of a part, and the firmware file it makes of it:
// the layout the update reads, four HEX bytes an instruction (low, middle,
// high, 0) at twice its program address, the configuration bytes at their
// registers' addresses.
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

struct TFirmwareContent {
  // Rows that hold data, by row number (program memory and executive
  // memory alike), each a row of instructions.
  std::map<uint32_t, std::vector<uint32_t>> rows;
  QByteArray configBytes; // one a register, from the first on
};

// rowAdr: program addresses a row spans; confAddr: the first
// configuration register's program address. Groups of four erased
// instructions are left out, as the reader fills them in.
QStringList FW_ContentHex(const TFirmwareContent &content, uint32_t rowAdr, uint32_t confAddr);
