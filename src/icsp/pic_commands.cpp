#include "icsp/pic_family.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/log.h"

#include <algorithm>

namespace {
constexpr uint32_t NOP = 0x000000;
constexpr uint32_t GOTO_200 = 0x040200;
constexpr int NOP_BITS = 28;        // control code and instruction
constexpr int MAX_NOPS_PER_RUN = 9; // a run must fit the 8-bit bit count
} // namespace

void PIC_Six(uint32_t instruction) {
  if (PIC().logLevel & PIC_LOG_SIX)
    LOG_Write(QStringLiteral("SIX 0x") + PIC_Hex(instruction & 0xFFFFFF, 6));
  PIC_ShiftLsb(0, 4);
  PIC_ShiftLsb(instruction, 24);
}

// Longer runs go out in pieces: a single run of ten or more would overflow
// the bit count and fall out of step with the part.
void PIC_Nop(int n) {
  if (PIC().logLevel & PIC_LOG_SIX) {
    for (int i = 0; i < n; ++i)
      LOG_Write(QStringLiteral("NOP 0x000000"));
  }
  while (n > 0) {
    const int run = std::min(n, MAX_NOPS_PER_RUN);
    PIC_ShiftLsb(0, run * NOP_BITS);
    n -= run;
  }
}

uint16_t PIC_RegOut(bool sample) {
  const TCTRL_BITS &c = PIC().ctrlBits;
  PIC_ShiftLsb(1, 4);
  PIC_ShiftLsb(0, 8 + PIC_SHIFT_RELEASE);
  const uint16_t visi = PIC_ShiftLsb(0, -(16 + (sample ? 0 : PIC_SHIFT_UNSAMPLED)));
  if (sample && !PIC().deferReads)
    PIC_LogVisi(visi);
  PIC_WriteCBus(uint8_t((PIC_Image() | c.bitQPGD) & c.nitPGD));
  return visi;
}

void PIC_LogVisi(uint16_t visi) {
  if (PIC().logLevel & PIC_LOG_VISI)
    LOG_Write(QStringLiteral(" VISI=0x") + PIC_Hex(visi, 4));
}

uint16_t PIC_SixToVisi(uint32_t instruction, int nops) {
  PIC_Six(instruction);
  PIC_Nop(nops);
  const uint16_t visi = PIC_RegOut();
  PIC_Nop(1);
  return visi;
}

void PIC_MovLit(int w, uint32_t literal) { PIC_Six(0x200000 + (literal & 0xFFFF) * 16 + uint32_t(w & 0xF)); }

void PIC_MovToSfr(int w, uint32_t address) {
  PIC_Six(0x880000 + ((address * 8) & 0x7FFF0) + uint32_t(w & 0xF));
}

void PIC_WriteSfr(int w, uint32_t address, uint32_t value) {
  PIC_MovLit(w, value);
  PIC_MovToSfr(w, address);
}

void PIC_SetNvmAddr(uint32_t address) {
  PIC_WriteSfr(3, 0x72C, address >> 16 & 0xFF);
  PIC_WriteSfr(2, 0x72A, address & 0xFFFF);
}

uint16_t PIC_ReadNvmconE(bool sample) {
  PIC_Nop(1);
  PIC_Six(0x803940); // MOV NVMCON, W0
  PIC_Nop(1);
  PIC_Six(0x887C40); // MOV W0, VISI
  PIC_Nop(1);
  return PIC_RegOut(sample);
}

uint16_t PIC_ReadNvmconH(bool sample) {
  PIC_Six(0x803B00);
  PIC_Six(0x883C20);
  PIC_Six(NOP);
  return PIC_RegOut(sample);
}

void PIC_ExitResetVectorE() {
  PIC_Nop(3);
  PIC_Six(GOTO_200);
  PIC_Nop(3);
}

void PIC_ExitResetVectorH() {
  PIC_Six(GOTO_200);
  PIC_Six(GOTO_200);
  PIC_Nop(1);
}
