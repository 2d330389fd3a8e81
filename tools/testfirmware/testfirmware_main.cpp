// korvanite_testfirmware --out FILE [--version TEXT] [--sid HEX] [--rows N]: writes the
// test firmware image as Intel HEX text.
#include "test_firmware_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {
// The identity block holds at most 50 characters per entry, tag included.
constexpr size_t maxValueLength = 34;

int usage() {
  std::fprintf(stderr, "usage: korvanite_testfirmware --out FILE [--version "
                       "TEXT] [--sid HEX] [--rows N]\n");
  return 2;
}

bool printable(const std::string &text) {
  for (char c : text)
    if (c < 0x21 || c > 0x7E)
      return false;
  return !text.empty() && text.size() <= maxValueLength;
}
} // namespace

int main(int argc, char *argv[]) {
  TTestFirmware firmware;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 >= argc)
      return usage();
    const char *option = argv[i];
    const std::string value = argv[++i];
    if (std::strcmp(option, "--out") == 0)
      out = value;
    else if (std::strcmp(option, "--version") == 0)
      firmware.version = value;
    else if (std::strcmp(option, "--sid") == 0)
      firmware.sid = value;
    else if (std::strcmp(option, "--rows") == 0)
      firmware.applicationRows = std::atoi(value.c_str());
    else
      return usage();
  }
  if (out.empty())
    return usage();
  if (!printable(firmware.version) || !printable(firmware.sid)) {
    std::fprintf(stderr, "version and sid: 1 to %zu printable characters without blanks\n", maxValueLength);
    return 2;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  for (const std::string &line : TESTFW_HexLines(firmware))
    file << line << "\r\n";
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
