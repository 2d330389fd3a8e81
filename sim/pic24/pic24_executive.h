#pragma once
// Microchip's programming executive as the host sees it: command packets of
// 16-bit words in, a response of header, length and data words out.
#include "pic24/pic24_nvm.h"

#include <cstdint>
#include <vector>

class Pic24Executive {
public:
  Pic24Executive(const Pic24Part &part, Pic24ProgramSpace &memory, Pic24Nvm &nvm, const Pic24Faults &faults);

  // Is the executive in executive memory (its application ID in place)?
  bool installed() const;
  void install();

  std::vector<uint16_t> process(const std::vector<uint16_t> &packet);

private:
  std::vector<uint16_t> read(uint32_t addr, uint16_t count) const;
  std::vector<uint16_t> checksum(uint32_t addr, uint32_t count) const;

  const Pic24Part &part;
  Pic24ProgramSpace &memory;
  Pic24Nvm &nvm;
  const Pic24Faults &faults;
};
