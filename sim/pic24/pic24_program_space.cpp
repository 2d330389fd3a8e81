#include "pic24/pic24_program_space.h"

#include <algorithm>

namespace {
constexpr uint32_t EXEC_BASE = 0x800000;
constexpr uint32_t DEVID_ADDR = 0xFF0000;
constexpr uint32_t ERASED = 0xFFFFFF;
} // namespace

Pic24ProgramSpace::Pic24ProgramSpace(const Pic24Part &p)
    : latches(p.rowInstr), part(p), flash(p.flashInstr, ERASED), exec(p.execInstr, ERASED),
      configBytes(p.configRegs, 0xFF) {}

bool Pic24ProgramSpace::isFlash(uint32_t addr) const { return addr / 2 < flash.size(); }

bool Pic24ProgramSpace::isExec(uint32_t addr) const {
  return addr >= EXEC_BASE && (addr - EXEC_BASE) / 2 < exec.size();
}

bool Pic24ProgramSpace::isConfig(uint32_t addr) const {
  return addr >= part.configAddr && (addr - part.configAddr) / 2 < part.configRegs;
}

uint32_t Pic24ProgramSpace::read(uint32_t addr, bool *ok) const {
  addr &= 0xFFFFFE;
  bool found = true;
  uint32_t word = 0;
  if (isFlash(addr))
    word = flash[addr / 2];
  else if (isExec(addr))
    word = exec[(addr - EXEC_BASE) / 2];
  else if (isConfig(addr))
    word = configBytes[(addr - part.configAddr) / 2];
  else if (addr == DEVID_ADDR)
    word = part.devId;
  else if (addr == DEVID_ADDR + 2)
    word = part.revision;
  else if (part.latchPage != 0 && addr >> 16 == part.latchPage && (addr & 0xFFFF) / 2 < latches.size())
    word = latches[(addr & 0xFFFF) / 2].word;
  else
    found = false;
  if (ok)
    *ok = found;
  return word;
}

bool Pic24ProgramSpace::program(uint32_t addr, uint32_t word) {
  addr &= 0xFFFFFE;
  if (isFlash(addr))
    flash[addr / 2] &= word & ERASED;
  else if (isExec(addr))
    exec[(addr - EXEC_BASE) / 2] &= word & ERASED;
  else
    return false;
  return true;
}

bool Pic24ProgramSpace::programConfig(uint32_t addr, uint8_t value) {
  if (!isConfig(addr) || (addr & 1) != 0)
    return false;
  configBytes[(addr - part.configAddr) / 2] = value;
  return true;
}

void Pic24ProgramSpace::eraseFlash() {
  std::fill(flash.begin(), flash.end(), ERASED);
  std::fill(configBytes.begin(), configBytes.end(), uint8_t(0xFF));
}

void Pic24ProgramSpace::erasePage(uint32_t addr) {
  const uint32_t pageInstr = part.rowInstr * part.pageRows;
  std::vector<uint32_t> &cells = isExec(addr) ? exec : flash;
  const uint32_t index = (isExec(addr) ? addr - EXEC_BASE : addr) / 2;
  const uint32_t first = index / pageInstr * pageInstr;
  for (uint32_t i = first; i < first + pageInstr && i < cells.size(); ++i)
    cells[i] = ERASED;
}

void Pic24ProgramSpace::poke(uint32_t addr, uint32_t word) {
  addr &= 0xFFFFFE;
  if (isFlash(addr))
    flash[addr / 2] = word & ERASED;
  else if (isExec(addr))
    exec[(addr - EXEC_BASE) / 2] = word & ERASED;
  else if (isConfig(addr))
    configBytes[(addr - part.configAddr) / 2] = uint8_t(word);
}

void Pic24ProgramSpace::clearLatches() {
  for (Latch &l : latches)
    l = Latch{};
}
