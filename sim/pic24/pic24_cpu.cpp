#include "pic24/pic24_cpu.h"

Pic24Cpu::Pic24Cpu(const Pic24Part &p, Pic24ProgramSpace &m, Pic24Nvm &n, Pic24Diag &d)
    : part(p), memory(m), nvm(n), diag(d) {}

void Pic24Cpu::reset() {
  data.fill(0);
  programCounter = 0;
  gotoExtension = false;
  pendingRead.reset();
  nvm.reset();
  memory.clearLatches();
}

uint16_t Pic24Cpu::read16(uint16_t addr) const {
  if (addr == part.nvmkey)
    return 0; // NVMKEY is write-only
  const auto value = uint16_t(data[addr & 0xFFFE] | data[addr | 1] << 8);
  return (addr & 0xFFFE) == part.nvmcon ? nvm.visible(value) : value;
}

uint8_t Pic24Cpu::read8(uint16_t addr) const { return data[addr]; }

void Pic24Cpu::write16(uint16_t addr, uint16_t value) {
  if (addr & 1) {
    diag.fail("word access at odd data address " + PIC24_Hex(addr, 4));
    return;
  }
  if (addr == part.nvmkey) {
    nvm.keyWrite(value);
    return;
  }
  if (addr == part.nvmcon)
    value = nvm.control(read16(addr), value, nvmTarget());
  data[addr] = uint8_t(value);
  data[addr + 1] = uint8_t(value >> 8);
}

void Pic24Cpu::write8(uint16_t addr, uint8_t value) {
  const uint16_t even = addr & 0xFFFE;
  if (even == part.nvmcon || even == part.nvmkey) {
    const uint16_t word = read16(even);
    write16(even, (addr & 1) ? uint16_t((word & 0x00FF) | value << 8) : uint16_t((word & 0xFF00) | value));
    return;
  }
  data[addr] = value;
}

// PIC24E names the flash word through NVMADRU:NVMADR; PIC24H takes the
// address of the last table write.
uint32_t Pic24Cpu::nvmTarget() const {
  if (part.family == Pic24Family::E)
    return uint32_t(read16(part.nvmadru) & 0xFF) << 16 | read16(part.nvmadr);
  return memory.lastTableWrite;
}

bool Pic24Cpu::effective(unsigned mode, int reg, unsigned step, uint16_t &ea) {
  uint16_t w = this->w(reg);
  switch (mode) {
  case 1: ea = w; return true;
  case 2:
    ea = w;
    setW(reg, uint16_t(w - step));
    return true;
  case 3:
    ea = w;
    setW(reg, uint16_t(w + step));
    return true;
  case 4:
    ea = uint16_t(w - step);
    setW(reg, ea);
    return true;
  case 5:
    ea = uint16_t(w + step);
    setW(reg, ea);
    return true;
  default: diag.fail("addressing mode " + std::to_string(mode) + " not modelled"); return false;
  }
}

uint16_t Pic24Cpu::readOperand(unsigned mode, int reg, bool byte, bool &ok) {
  ok = true;
  if (mode == 0)
    return byte ? uint16_t(w(reg) & 0xFF) : w(reg);
  uint16_t ea = 0;
  ok = effective(mode, reg, byte ? 1 : 2, ea);
  if (!ok)
    return 0;
  return byte ? read8(ea) : read16(ea);
}

void Pic24Cpu::writeOperand(unsigned mode, int reg, bool byte, uint16_t value) {
  uint16_t ea = uint16_t(2 * reg); // direct: the register's own data address
  if (mode != 0 && !effective(mode, reg, byte ? 1 : 2, ea))
    return;
  if (byte)
    write8(ea, uint8_t(value));
  else
    write16(ea, value);
}

uint16_t Pic24Cpu::regOut() {
  if (pendingRead)
    diag.fail("REGOUT while the table read " + PIC24_Hex(pendingRead->word, 6) + " needs " +
              std::to_string(pendingRead->cyclesLeft) + " more cycles");
  return visi();
}

void Pic24Cpu::tableReadCycle(uint32_t word) {
  if (!pendingRead)
    return;
  if (word != 0)
    diag.fail("cannot execute " + PIC24_Hex(word, 6) + " while the table read " +
              PIC24_Hex(pendingRead->word, 6) + " runs");
  if (word == 0 && --pendingRead->cyclesLeft > 0)
    return;
  const PendingRead done = *pendingRead;
  pendingRead.reset();
  if (done.byte)
    write8(done.ea, uint8_t(done.value));
  else
    write16(done.ea, done.value);
}

void Pic24Cpu::execute(uint32_t word) {
  tableReadCycle(word);
  const bool extension = gotoExtension;
  gotoExtension = false;
  const uint32_t op = word >> 16;
  if (op == 0x00) {
    // NOP, or the second word of GOTO carrying the upper address bits.
    if (extension)
      programCounter |= (word & 0x7F) << 16;
  } else if (op == 0x04) {
    programCounter = word & 0xFFFE;
    gotoExtension = true;
  } else if (word >> 20 == 0x2) {
    setW(int(word & 0xF), uint16_t(word >> 4));
  } else if (word >> 19 == 0x10) {
    const auto f = uint16_t((word >> 4 & 0x7FFF) * 2);
    setW(int(word & 0xF), f == part.nvmcon ? nvm.instructionRead(read16(f)) : read16(f));
  } else if (word >> 19 == 0x11) {
    write16(uint16_t((word >> 4 & 0x7FFF) * 2), w(int(word & 0xF)));
  } else if (op == 0xA8) {
    const auto f = uint16_t(word & 0x1FFF);
    write8(f, uint8_t(read8(f) | 1 << (word >> 13 & 7)));
  } else if (op == 0xBA || op == 0xBB) {
    table(word);
  } else if (op == 0xEB && (word & 0x807F) == 0) {
    writeOperand(word >> 11 & 7, int(word >> 7 & 0xF), word & 0x4000, 0);
  } else {
    diag.fail("cannot execute " + PIC24_Hex(word, 6));
  }
  nvm.instructionDone();
}

void Pic24Cpu::table(uint32_t word) {
  const bool isWrite = (word >> 16) == 0xBB;
  const bool high = word & 0x8000;
  const bool byte = word & 0x4000;
  const unsigned dstMode = word >> 11 & 7;
  const int dst = int(word >> 7 & 0xF);
  const unsigned srcMode = word >> 4 & 7;
  const int src = int(word & 0xF);
  const uint32_t page = uint32_t(read16(part.tblpag) & 0xFF) << 16;
  const unsigned step = byte ? 1 : 2;
  uint16_t ea = 0;
  if (!isWrite) {
    if (srcMode == 0 || !effective(srcMode, src, step, ea)) {
      diag.fail("table read needs an indirect source: " + PIC24_Hex(word, 6));
      return;
    }
    const uint32_t addr = page | ea;
    // What a cell reads while it is erased or written is anyone's guess.
    const uint32_t cell = nvm.undefinedAt(addr & ~1u) ? 0x5A5A5A : memory.read(addr & ~1u);
    uint16_t value = 0;
    if (!byte)
      value = uint16_t(high ? cell >> 16 & 0xFF : cell & 0xFFFF);
    else if (high)
      value = (addr & 1) ? 0 : uint16_t(cell >> 16 & 0xFF); // odd: phantom byte
    else
      value = uint16_t((addr & 1) ? cell >> 8 & 0xFF : cell & 0xFF);
    // The destination's address is formed now, its word written when the
    // read is done.
    uint16_t target = uint16_t(2 * dst);
    if (dstMode != 0 && !effective(dstMode, dst, step, target))
      return;
    pendingRead = PendingRead{word, target, byte, value, part.tableReadCycles};
    if (part.tableReadCycles == 0)
      tableReadCycle(0);
    return;
  }
  bool ok = true;
  const uint16_t value = readOperand(srcMode, src, byte, ok);
  if (!ok)
    return;
  if (dstMode == 0 || !effective(dstMode, dst, step, ea)) {
    diag.fail("table write needs an indirect destination: " + PIC24_Hex(word, 6));
    return;
  }
  tableWrite(page | ea, value, high, byte);
}

void Pic24Cpu::tableWrite(uint32_t addr, uint16_t value, bool high, bool byte) {
  size_t slot = 0;
  if (part.latchPage != 0) {
    if (addr >> 16 != part.latchPage || (addr & 0xFFFF) / 2 >= memory.latches.size()) {
      diag.fail("table write outside the write latches at " + PIC24_Hex(addr, 6));
      return;
    }
    slot = (addr & 0xFFFF) / 2;
  } else {
    slot = (addr / 2) % part.rowInstr;
    memory.lastTableWrite = addr & ~1u;
  }
  Pic24ProgramSpace::Latch &latch = memory.latches[slot];
  uint32_t cell = latch.word;
  if (!byte && !high)
    cell = (cell & 0xFF0000) | value;
  else if (!byte)
    cell = (cell & 0x00FFFF) | uint32_t(value & 0xFF) << 16;
  else if (high && !(addr & 1))
    cell = (cell & 0x00FFFF) | uint32_t(value & 0xFF) << 16;
  else if (!high)
    cell = (addr & 1) ? (cell & 0xFF00FF) | uint32_t(value & 0xFF) << 8 : (cell & 0xFFFF00) | (value & 0xFF);
  latch.word = cell;
  latch.loaded = true;
}
