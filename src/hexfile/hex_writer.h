#pragma once
// Intel HEX text from blocks of bytes placed by HEX byte address: data
// records of 16 bytes, an extended linear address record first and wherever
// the upper 16 bits change, an end-of-file record last.
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <vector>

struct THexBlock {
  uint32_t address = 0; // HEX byte address of the first byte
  QByteArray bytes;
};

// Blocks in rising order of address, none overlapping.
QStringList HEX_WriteLines(const std::vector<THexBlock> &blocks);
