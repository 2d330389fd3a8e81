#pragma once
// Executes the instruction words that arrive by SIX: the W registers live at
// the bottom of a 64 KiB data space, the SFRs the programming sequences use
// sit at the part's addresses, table reads and writes reach program space.
// Anything outside the modelled instruction set is recorded as an error.
#include "pic24/pic24_nvm.h"

#include <array>
#include <cstdint>
#include <optional>

class Pic24Cpu {
public:
  Pic24Cpu(const Pic24Part &part, Pic24ProgramSpace &memory, Pic24Nvm &nvm, Pic24Diag &diag);

  void reset();
  void execute(uint32_t word);

  uint16_t w(int n) const { return read16(uint16_t(2 * n)); }
  uint16_t visi() const { return read16(part.visi); }
  // VISI as REGOUT clocks it out: a table read still under way has not
  // reached it yet, which is recorded.
  uint16_t regOut();
  uint16_t sfr(uint16_t addr) const { return read16(addr); }
  uint32_t pc() const { return programCounter; }

private:
  uint16_t read16(uint16_t addr) const;
  uint8_t read8(uint16_t addr) const;
  void write16(uint16_t addr, uint16_t value);
  void write8(uint16_t addr, uint8_t value);
  void setW(int n, uint16_t value) { write16(uint16_t(2 * n), value); }

  // Effective address of an addressing mode 1..5 ([W], [W--], [W++], [--W],
  // [++W]); false for a mode the model does not take.
  bool effective(unsigned mode, int reg, unsigned step, uint16_t &ea);
  uint16_t readOperand(unsigned mode, int reg, bool byte, bool &ok);
  void writeOperand(unsigned mode, int reg, bool byte, uint16_t value);

  void table(uint32_t word);
  // A table read runs for part.tableReadCycles instruction cycles; its word
  // reaches the destination when they have passed.
  void tableReadCycle(uint32_t word);
  uint32_t nvmTarget() const;
  void tableWrite(uint32_t addr, uint16_t value, bool high, bool byte);

  const Pic24Part &part;
  Pic24ProgramSpace &memory;
  Pic24Nvm &nvm;
  Pic24Diag &diag;
  std::array<uint8_t, 0x10000> data{};
  uint32_t programCounter = 0;
  bool gotoExtension = false;
  struct PendingRead {
    uint32_t word;
    uint16_t ea;
    bool byte;
    uint16_t value;
    int cyclesLeft;
  };
  std::optional<PendingRead> pendingRead;
};
