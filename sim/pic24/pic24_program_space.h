#pragma once
// The program address space of a part: flash, executive memory, the
// configuration bytes, the device ID words and (PIC24E) the write latches.
// Instructions are 24-bit; addresses step by 2 per instruction.
#include "pic24/pic24_part.h"

#include <cstdint>
#include <vector>

class Pic24ProgramSpace {
public:
  explicit Pic24ProgramSpace(const Pic24Part &part);

  // Unimplemented addresses read 0; ok tells whether the address exists.
  uint32_t read(uint32_t addr, bool *ok = nullptr) const;

  bool isFlash(uint32_t addr) const;
  bool isExec(uint32_t addr) const;
  bool isConfig(uint32_t addr) const;

  // Flash cells only lose bits when programmed, as real flash does.
  bool program(uint32_t addr, uint32_t word);
  bool programConfig(uint32_t addr, uint8_t value);
  void eraseFlash(); // program flash and configuration bytes
  void erasePage(uint32_t addr);

  // Direct access for the test bench: fill or look at memory as it is.
  void poke(uint32_t addr, uint32_t word);
  uint8_t config(uint32_t index) const { return configBytes[index]; }

  // Write latches: one row; a PIC24H latch remembers the address written.
  struct Latch {
    uint32_t word = 0xFFFFFF;
    bool loaded = false;
  };
  std::vector<Latch> latches;
  uint32_t lastTableWrite = 0;
  void clearLatches();

private:
  const Pic24Part &part;
  std::vector<uint32_t> flash;
  std::vector<uint32_t> exec;
  std::vector<uint8_t> configBytes;
};
