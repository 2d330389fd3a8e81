#include "test_firmware_image.h"

#include <cstdint>
#include <cstdio>

namespace {
constexpr int bytesPerRecord = 16;

// GOTO 0x000100, then NOPs and a RETURN: enough to look like code.
const std::vector<uint32_t> codeWords = {0x040100, 0x000000, 0x000000, 0x000000,
                                         0x200000, 0x780001, 0x000000, 0x060000};

std::string record(uint8_t type, uint16_t address, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> bytes = {uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : bytes)
    sum = uint8_t(sum + b);
  bytes.push_back(uint8_t(-sum));
  std::string line = ":";
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    line += pair;
  }
  return line;
}

void appendWord(std::vector<uint8_t> &image, uint32_t word) {
  image.push_back(uint8_t(word));
  image.push_back(uint8_t(word >> 8));
  image.push_back(uint8_t(word >> 16));
  image.push_back(0); // phantom byte
}

// Constant text in program memory: two characters to a word, in its low
// 16 bits, the first in the lowest byte.
void appendText(std::vector<uint8_t> &image, std::string text) {
  while (text.size() % 8 != 0) // whole 16-byte groups
    text.push_back('\0');
  for (size_t i = 0; i < text.size(); i += 2)
    appendWord(image, uint8_t(text[i]) | uint32_t(uint8_t(text[i + 1])) << 8);
}
} // namespace

std::vector<std::string> TESTFW_HexLines(const TTestFirmware &firmware) {
  std::vector<uint8_t> image;
  for (uint32_t word : codeWords)
    appendWord(image, word);
  // The identity block follows the code directly: the scan only covers as
  // many bytes as the image stores.
  std::string block = "_0xCA97_VERSION=" + firmware.version + '\0' + "_0xCA97_SID=" + firmware.sid + '\0' +
                      "_0xCA97_PROJECT=TMV-480Z" + '\0';
  appendText(image, block);
  for (uint32_t word : codeWords)
    appendWord(image, word);

  std::vector<std::string> lines = {record(0x04, 0, {0x00, 0x00})};
  for (size_t at = 0; at < image.size(); at += bytesPerRecord) {
    const size_t end = std::min(image.size(), at + bytesPerRecord);
    lines.push_back(
        record(0x00, uint16_t(at), std::vector<uint8_t>(image.begin() + long(at), image.begin() + long(end))));
  }
  lines.push_back(record(0x01, 0, {}));
  return lines;
}
