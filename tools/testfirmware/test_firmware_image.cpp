#include "test_firmware_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {
constexpr int bytesPerRecord = 16;

constexpr uint32_t rowInstructions = 128;
constexpr uint32_t rowHexBytes = rowInstructions * 4;
constexpr uint32_t bootRowFirst = 8;
constexpr uint32_t bootRows = 8;
constexpr uint32_t configHexAddress = 0x1F00008;
const std::vector<uint8_t> configBytes = {0xCF, 0x7F, 0x87, 0xE3, 0xFB, 0x3F, 0xFF, 0x5F};

// GOTO 0x000800 (the boot loader), then NOPs and a RETURN: enough to look
// like code.
const std::vector<uint32_t> codeWords = {0x040800, 0x000000, 0x000000, 0x000000,
                                         0x200000, 0x780001, 0x000000, 0x060000};

// Rows of instruction-like words that differ from row to row and never
// read as erased flash.
void appendRows(std::vector<uint8_t> &image, uint32_t firstRow, uint32_t count) {
  for (uint32_t i = 0; i < count * rowInstructions; ++i) {
    const uint32_t n = firstRow * rowInstructions + i;
    TESTFW_AppendWord(image, (n * 2654435761u >> 8) & 0x7FFFFF);
  }
}

// Constant text in program memory: two characters to a word, in its low
// 16 bits, the first in the lowest byte.
void appendText(std::vector<uint8_t> &image, std::string text) {
  while (text.size() % 8 != 0) // whole 16-byte groups
    text.push_back('\0');
  for (size_t i = 0; i < text.size(); i += 2)
    TESTFW_AppendWord(image, uint8_t(text[i]) | uint32_t(uint8_t(text[i + 1])) << 8);
}
} // namespace

std::string TESTFW_Record(uint8_t type, uint16_t address, const std::vector<uint8_t> &data) {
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

void TESTFW_AppendWord(std::vector<uint8_t> &image, uint32_t word) {
  image.push_back(uint8_t(word));
  image.push_back(uint8_t(word >> 8));
  image.push_back(uint8_t(word >> 16));
  image.push_back(0); // phantom byte
}

void TESTFW_AppendRecords(std::vector<std::string> &lines, uint32_t hexAddress,
                          const std::vector<uint8_t> &bytes) {
  uint32_t upper = 0xFFFFFFFF;
  for (size_t at = 0; at < bytes.size(); at += bytesPerRecord) {
    const uint32_t address = hexAddress + uint32_t(at);
    if (address >> 16 != upper) {
      upper = address >> 16;
      lines.push_back(TESTFW_Record(0x04, 0, {uint8_t(upper >> 8), uint8_t(upper)}));
    }
    const size_t end = std::min(bytes.size(), at + bytesPerRecord);
    lines.push_back(TESTFW_Record(0x00, uint16_t(address),
                                  std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(end))));
  }
}

std::vector<std::string> TESTFW_HexLines(const TTestFirmware &firmware) {
  std::vector<uint8_t> image;
  for (uint32_t word : codeWords)
    TESTFW_AppendWord(image, word);
  // The identity block follows the code directly: the scan only covers as
  // many bytes as the image stores.
  std::string block = "_0xCA97_VERSION=" + firmware.version + '\0' + "_0xCA97_SID=" + firmware.sid + '\0' +
                      "_0xCA97_PROJECT=TMV-480Z" + '\0';
  appendText(image, block);
  for (uint32_t word : codeWords)
    TESTFW_AppendWord(image, word);
  std::vector<std::string> lines;
  TESTFW_AppendRecords(lines, 0, image);

  std::vector<uint8_t> boot;
  appendRows(boot, bootRowFirst, bootRows);
  TESTFW_AppendRecords(lines, bootRowFirst * rowHexBytes, boot);
  std::vector<uint8_t> application;
  appendRows(application, bootRowFirst + bootRows, uint32_t(std::max(firmware.applicationRows, 0)));
  TESTFW_AppendRecords(lines, (bootRowFirst + bootRows) * rowHexBytes, application);

  std::vector<uint8_t> config;
  for (uint8_t value : configBytes)
    TESTFW_AppendWord(config, value);
  TESTFW_AppendRecords(lines, configHexAddress, config);
  lines.push_back(TESTFW_Record(0x01, 0, {}));
  return lines;
}
