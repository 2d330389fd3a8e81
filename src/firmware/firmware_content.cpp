/*
 * Turns rows and configuration bytes into HEX text. Adjoining groups of instructions extend one
 * block, a gap starts another, and the configuration block comes last.
 */
#include "firmware/firmware_content.h"

#include "hexfile/hex_writer.h"

#include <algorithm>

namespace {
constexpr uint32_t erasedWord = 0xFFFFFF;
constexpr size_t groupWords = 4; // one HEX record

void appendWord(QByteArray &bytes, uint32_t word) {
  bytes.append(char(word));
  bytes.append(char(word >> 8));
  bytes.append(char(word >> 16));
  bytes.append(char(0)); // the phantom byte
}
} // namespace

QStringList FW_ContentHex(const TFirmwareContent &content, uint32_t rowAdr, uint32_t confAddr) {
  std::vector<THexBlock> blocks;
  for (const auto &[row, words] : content.rows)
    for (size_t at = 0; at < words.size(); at += groupWords) {
      const auto group = words.begin() + long(at);
      const auto end = words.begin() + long(std::min(words.size(), at + groupWords));
      if (std::all_of(group, end, [](uint32_t w) { return w == erasedWord; }))
        continue;
      // Row 3 of 128 addresses with at = 8 gives 2 * (384 + 16) = 800; a full group adds 16 bytes,
      // so the next one joins the block at 816.
      const uint32_t hexAddress = 2 * (row * rowAdr + 2 * uint32_t(at));
      if (blocks.empty() || blocks.back().address + uint32_t(blocks.back().bytes.size()) != hexAddress)
        blocks.push_back({hexAddress, {}});
      std::for_each(group, end, [&](uint32_t w) { appendWord(blocks.back().bytes, w); });
    }
  if (!content.configBytes.isEmpty()) {
    THexBlock config{2 * confAddr, {}};
    // The cast to uint8_t matters where char is signed: 0xFF would widen to 0xFFFFFFFF and fill
    // the middle and high bytes, instead of giving FF 00 00 00.
    for (const char value : content.configBytes)
      appendWord(config.bytes, uint8_t(value));
    blocks.push_back(config);
  }
  return HEX_WriteLines(blocks);
}
