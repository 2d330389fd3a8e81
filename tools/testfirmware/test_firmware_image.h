#pragma once
// A small PIC24 firmware image for tests and for tools built without the
// real one, as Intel HEX text: the reset vector into the boot loader, a few
// code words and the identity block, the boot loader area (program
// addresses 0x800 to 0xFFF), application rows above it and the eight
// configuration bytes.
#include <cstdint>
#include <string>
#include <vector>

struct TTestFirmware {
  std::string version = "G01.05";
  // Build 0x0105, unique id 0xCA974800, built 2024-03-15 10:30.
  std::string sid = "0105CA9748000000000040E626CE";
  // Rows of 128 instructions filled above the boot loader area; 1344 makes
  // a full-size image (1352 application rows with the eight below it).
  int applicationRows = 4;
};

// Lines without line ends; the first is the extended linear address record
// ":020000040000FA".
std::vector<std::string> TESTFW_HexLines(const TTestFirmware &firmware);

// One Intel HEX record, without its line end.
std::string TESTFW_Record(uint8_t type, uint16_t address, const std::vector<uint8_t> &data);
// Data records of 16 bytes from hexAddress on, with an extended linear
// address record wherever the upper 16 bits change.
void TESTFW_AppendRecords(std::vector<std::string> &lines, uint32_t hexAddress,
                          const std::vector<uint8_t> &bytes);
// A 24-bit program word as the four HEX bytes of an instruction.
void TESTFW_AppendWord(std::vector<uint8_t> &image, uint32_t word);
