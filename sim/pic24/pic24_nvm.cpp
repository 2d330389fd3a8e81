#include "pic24/pic24_nvm.h"

#include <cstdio>

std::string PIC24_Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

Pic24Nvm::Pic24Nvm(const Pic24Part &p, Pic24ProgramSpace &m, const Pic24Faults &f, Pic24Diag &d)
    : part(p), memory(m), faults(f), diag(d) {}

void Pic24Nvm::keyWrite(uint16_t value) {
  if (value == 0x55) {
    keyStep = 1;
  } else if (value == 0xAA && keyStep == 1) {
    keyStep = 0;
    armedFor = 2; // this instruction and the next
  } else {
    keyStep = 0;
  }
}

uint16_t Pic24Nvm::control(uint16_t old, uint16_t value, uint32_t target) {
  old = visible(old);
  if (busy()) {
    diag.fail("NVMCON written while an operation runs");
    return old;
  }
  const bool start = (value & WR) && !(old & WR);
  uint16_t next = uint16_t((value & ~WR) | (old & WR));
  if (!start)
    return next;
  if (!(value & WREN)) {
    diag.fail("WR set while WREN is clear");
    return next;
  }
  if (part.keyRequired && armedFor == 0) {
    diag.fail("WR set without the NVMKEY unlock");
    return next;
  }
  armedFor = 0;
  if (faults.writeHangs)
    return uint16_t(next | WR);
  if (!run(value, target))
    next |= WRERR;
  if (busy()) {
    next |= WR;
    staleRead = true;
  }
  return next;
}

bool Pic24Nvm::busy() const { return clock_ && clock_->nowUs() < busyUntilUs; }

bool Pic24Nvm::undefinedAt(uint32_t addr) const { return busy() && addr >= busyFirst && addr < busyEnd; }

uint16_t Pic24Nvm::visible(uint16_t stored) const {
  if (faults.writeHangs)
    return stored;
  return busy() ? uint16_t(stored | WR) : uint16_t(stored & ~WR);
}

uint16_t Pic24Nvm::instructionRead(uint16_t stored) {
  if (staleRead) {
    staleRead = false;
    return uint16_t(stored & ~WR);
  }
  return visible(stored);
}

void Pic24Nvm::occupy(int64_t us, uint32_t first, uint32_t end) {
  if (!clock_ || us <= 0)
    return;
  busyUntilUs = clock_->nowUs() + us;
  busyFirst = first;
  busyEnd = end;
}

bool Pic24Nvm::run(uint16_t nvmcon, uint32_t target) {
  const unsigned op = nvmcon & 0xF;
  const bool erase = part.family == Pic24Family::H && (nvmcon & ERASE);
  bool ok = false;
  if (part.family == Pic24Family::E ? op == 0xE : (erase && op == 0xF)) {
    ok = bulkErase();
  } else if (part.family == Pic24Family::E ? op == 0x3 : erase) {
    ok = !faults.writeError && (memory.isFlash(target) || memory.isExec(target));
    if (ok)
      memory.erasePage(target);
    const uint32_t pageSpan = 2 * part.rowInstr * part.pageRows;
    occupy(part.nvmTimes.pageErase, target / pageSpan * pageSpan, target / pageSpan * pageSpan + pageSpan);
  } else if (op == (part.family == Pic24Family::E ? 0x2u : 0x1u)) {
    ok = target % (part.rowInstr * 2) == 0 && programLatches(target, part.rowInstr);
    if (target % (part.rowInstr * 2) != 0)
      diag.fail("row program at an address off the row start " + PIC24_Hex(target, 6));
  } else if (part.family == Pic24Family::E && op == 0x1) {
    ok = programLatches(target, 2);
  } else if (op == 0x0) {
    const size_t slot = part.family == Pic24Family::E ? 0 : (target / 2) % part.rowInstr;
    ok = programConfig(target, uint8_t(memory.latches[slot].word));
  } else {
    diag.fail("NVMCON operation not modelled " + PIC24_Hex(nvmcon, 4));
    return false;
  }
  if (!faults.latchesKeep)
    memory.clearLatches();
  else
    for (Pic24ProgramSpace::Latch &latch : memory.latches)
      latch.loaded = false;
  return ok;
}

bool Pic24Nvm::programLatches(uint32_t addr, size_t count) {
  std::vector<uint32_t> words;
  const size_t first = part.latchPage != 0 ? 0 : (addr / 2) % part.rowInstr;
  for (size_t i = 0; i < count; ++i)
    words.push_back(memory.latches[first + i].word);
  return programWords(addr, words);
}

bool Pic24Nvm::bulkErase() {
  occupy(part.nvmTimes.bulkErase, 0, 0x1000000);
  if (faults.writeError)
    return false;
  memory.eraseFlash();
  return true;
}

bool Pic24Nvm::programWords(uint32_t addr, const std::vector<uint32_t> &words) {
  occupy(words.size() > 2 ? part.nvmTimes.rowProgram : part.nvmTimes.wordProgram, addr,
         addr + 2 * uint32_t(words.size()));
  if (faults.writeError)
    return false;
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t at = addr + uint32_t(2 * i);
    if (!memory.program(at, words[i])) {
      diag.fail("flash write outside program memory at " + PIC24_Hex(at, 6));
      return false;
    }
  }
  disturb(addr, words.size());
  return true;
}

void Pic24Nvm::disturb(uint32_t addr, size_t count) {
  const uint32_t word = faults.disturbedWord;
  if (word == 0)
    return;
  const bool covered = word >= addr && word < addr + 2 * count;
  if (disturbArmed && !covered) {
    memory.poke(word, memory.read(word) ^ 0x000010);
    disturbArmed = false;
  }
  disturbArmed = disturbArmed || covered;
}

bool Pic24Nvm::programConfig(uint32_t addr, uint8_t value) {
  occupy(part.nvmTimes.wordProgram, addr, addr + 2);
  if (faults.writeError)
    return false;
  if (!memory.programConfig(addr, value)) {
    diag.fail("no configuration register at " + PIC24_Hex(addr, 6));
    return false;
  }
  return true;
}
