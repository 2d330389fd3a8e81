#pragma once
// What distinguishes the two modelled PIC24 parts: identity, memory sizes and
// the data-space addresses of the registers the programming sequences use.
#include <cstdint>
#include <string>

enum class Pic24Family { E, H };

// How long the flash controller stays busy, in microseconds, when the
// simulator models timing.
struct Pic24NvmTimes {
  int64_t bulkErase = 0;
  int64_t pageErase = 0;
  int64_t rowProgram = 0;
  int64_t wordProgram = 0; // one configuration byte or a double word
};

struct Pic24Part {
  std::string name;
  Pic24Family family = Pic24Family::E;
  uint16_t devId = 0;
  uint16_t revision = 0;
  uint32_t flashInstr = 0; // program flash, instructions from address 0
  uint32_t rowInstr = 0;
  uint32_t pageRows = 0;
  uint32_t execInstr = 0; // executive memory, instructions from 0x800000
  uint32_t appIdAddr = 0; // where an installed executive keeps its ID
  uint16_t appId = 0;     // the ID Microchip's executive of this family carries
  uint8_t execVersion = 0;
  uint32_t configAddr = 0;
  uint32_t configRegs = 0;
  // data-space addresses
  uint16_t tblpag = 0, nvmcon = 0, nvmadr = 0, nvmadru = 0, nvmkey = 0, visi = 0;
  // PIC24E needs the NVMKEY unlock before WR even in ICSP; PIC24H does not.
  bool keyRequired = false;
  // PIC24E loads its write latches at a page of their own; PIC24H latches
  // take the address of the table write itself.
  uint32_t latchPage = 0;
  // Instruction cycles a table read takes before its word is at the
  // destination: the NOPs the programming sequences give it.
  int tableReadCycles = 0;
  Pic24NvmTimes nvmTimes;
};

Pic24Part PIC24_EP512GP806();
Pic24Part PIC24_HJ128GP504();
