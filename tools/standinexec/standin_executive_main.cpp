// korvanite_standin_executive --out FILE: writes the stand-in for
// Microchip's programming executive that the tool carries when the real
// one is not given: the same layout (1042 instructions, 4168 HEX bytes from
// byte address 0x1000000, sixteen rows of 128 instructions) with the
// application ID and version words where the executive keeps them, so the
// part and the simulator take it for an installed executive.
#include "test_firmware_image.h"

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
} // namespace

int main(int argc, char *argv[]) {
  if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
    std::fprintf(stderr, "usage: korvanite_standin_executive --out FILE\n");
    return 2;
  }
  std::vector<uint8_t> code;
  for (uint32_t i = 0; i < codeWords; ++i)
    TESTFW_AppendWord(code, ((i + 1) * 2246822519u >> 9) & 0x7FFFFF);
  std::vector<uint8_t> tail;
  for (uint32_t address = tailFirst; address < tailFirst + 2 * tailWords; address += 2)
    TESTFW_AppendWord(tail, address == appIdAddress       ? appId
                            : address == appIdAddress + 2 ? versionWord
                                                          : 0x000000);

  std::vector<std::string> lines;
  TESTFW_AppendRecords(lines, hexBase, code);
  TESTFW_AppendRecords(lines, hexBase + 2 * (tailFirst - 0x800000), tail);
  lines.push_back(TESTFW_Record(0x01, 0, {}));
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
