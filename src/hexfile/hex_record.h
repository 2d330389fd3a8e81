#pragma once
// One Intel HEX line, normalised and decoded into its record.
#include "hexfile/hex_errors.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>

// Decoded bytes of one line: count, address (2), type, data, checksum. The
// form allows 260, but a line longer than this buffer is refused.
constexpr size_t HEX_RecordCapacity = 256;

struct THexRecord {
  std::array<uint8_t, HEX_RecordCapacity> bytes{};
  size_t size = 0;

  uint8_t count() const { return bytes[0]; }
  uint16_t address() const { return static_cast<uint16_t>(bytes[1] << 8 | bytes[2]); }
  uint8_t type() const { return bytes[3]; }
  const uint8_t *data() const { return bytes.data() + 4; }
};

// Control and non-ASCII characters become blanks, blanks go, a..z become
// A..Z. work is reused between lines to spare allocations.
void HEX_NormaliseLine(const QString &line, std::string &work);

// Checks and decodes a normalised line; the first failing check wins.
THexError HEX_DecodeRecord(const std::string &text, THexRecord &record);
