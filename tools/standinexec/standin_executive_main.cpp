// korvanite_standin_executive --out FILE: writes the stand-in for
// Microchip's programming executive that the tool carries when the real
// one is not given: the same layout (1042 instructions, 4168 HEX bytes from
// byte address 0x1000000, sixteen rows of 128 instructions) with the
// application ID and version words where the executive keeps them, so the
// part and the simulator take it for an installed executive.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr uint32_t hexBase = 0x1000000;
constexpr uint32_t codeWords = 1024;
// The last eighteen instructions of executive memory, up to 0x800FFE; the
// application ID 0xDD sits at 0x800FF0 and the version word behind it.
constexpr uint32_t tailFirst = 0x800FDC;
constexpr uint32_t tailWords = 18;
constexpr uint32_t appIdAddress = 0x800FF0;
constexpr uint32_t appId = 0x0000DD;
constexpr uint32_t versionWord = 0x000031;
constexpr size_t bytesPerRecord = 16;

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

void appendWord(std::vector<uint8_t> &bytes, uint32_t word) {
  for (int i = 0; i < 3; ++i)
    bytes.push_back(uint8_t(word >> (8 * i)));
  bytes.push_back(0); // phantom byte
}

void appendRecords(std::vector<std::string> &lines, uint32_t hexAddress, const std::vector<uint8_t> &bytes) {
  lines.push_back(record(0x04, 0, {uint8_t(hexAddress >> 24), uint8_t(hexAddress >> 16)}));
  for (size_t at = 0; at < bytes.size(); at += bytesPerRecord) {
    const size_t end = std::min(bytes.size(), at + bytesPerRecord);
    lines.push_back(record(0x00, uint16_t(hexAddress + at),
                           std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(end))));
  }
}
} // namespace

int main(int argc, char *argv[]) {
  if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
    std::fprintf(stderr, "usage: korvanite_standin_executive --out FILE\n");
    return 2;
  }
  std::vector<uint8_t> code;
  for (uint32_t i = 0; i < codeWords; ++i)
    appendWord(code, ((i + 1) * 2246822519u >> 9) & 0x7FFFFF);
  std::vector<uint8_t> tail;
  for (uint32_t address = tailFirst; address < tailFirst + 2 * tailWords; address += 2)
    appendWord(tail, address == appIdAddress ? appId : address == appIdAddress + 2 ? versionWord : 0x000000);

  std::vector<std::string> lines;
  appendRecords(lines, hexBase, code);
  appendRecords(lines, hexBase + 2 * (tailFirst - 0x800000), tail);
  lines.push_back(record(0x01, 0, {}));
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  for (const std::string &line : lines)
    file << line << "\r\n";
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
