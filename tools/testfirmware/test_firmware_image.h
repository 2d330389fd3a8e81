#pragma once
// A small PIC24 firmware image for tests and for tools built without the
// real one: a few code words and the identity block, as Intel HEX text.
#include <string>
#include <vector>

struct TTestFirmware {
  std::string version = "G01.05";
  // Build 0x0105, unique id 0xCA974800, built 2024-03-15 10:30.
  std::string sid = "0105CA9748000000000040E626CE";
};

// Lines without line ends; the first is the extended linear address record
// ":020000040000FA".
std::vector<std::string> TESTFW_HexLines(const TTestFirmware &firmware);
