#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include <algorithm>

// Both sequences clock out three VISI words per two instructions: the low
// word of the first, both upper bytes in one word, the low word of the
// second. A row's worth of words goes out before any is looked at.
namespace {
constexpr uint32_t VISI = 0xF88;
constexpr uint32_t TBLPAG = 0x54;
// A table read needs five cycles before its word is at the destination.
constexpr int tableReadNops = 5;
// One row of the largest parts, in instruction pairs.
constexpr int pairsPerTransfer = 64;

using TReadPass = void (*)();

// W7 holds VISI's address: every table read lands in VISI and goes out
// from there, two instructions a pass.
constexpr uint32_t TBLRDL_TO_VISI = 0xBA0B96;      // TBLRDL [W6], [W7]
constexpr uint32_t TBLRDH_B_POST_POST = 0xBADBB6;  // TBLRDH.B [W6++], [W7++]
constexpr uint32_t TBLRDH_B_PRE_DEC = 0xBAD3D6;    // TBLRDH.B [++W6], [W7--]
constexpr uint32_t TBLRDL_POST_TO_VISI = 0xBA0BB6; // TBLRDL [W6++], [W7]

void tableRead(uint32_t instruction) {
  PIC_Six(instruction);
  PIC_Nop(tableReadNops);
}

void visiPass() {
  tableRead(TBLRDL_TO_VISI);
  PIC_RegOut();
  tableRead(TBLRDH_B_POST_POST);
  tableRead(TBLRDH_B_PRE_DEC);
  PIC_RegOut();
  tableRead(TBLRDL_POST_TO_VISI);
  PIC_RegOut();
}

// Four instructions into W0-W5, then each register moved to VISI and
// clocked out, and the PC brought back: Microchip's published sequence.
constexpr uint32_t CLR_W7 = 0xEB0380;
constexpr uint32_t MOV_W0_TO_VISI = 0x887C40;
constexpr uint32_t registerReads[] = {
    0xBA1B96, // TBLRDL [W6], [W7++]
    0xBADBB6, // TBLRDH.B [W6++], [W7++]
    0xBADBD6, // TBLRDH.B [++W6], [W7++]
    0xBA1BB6, // TBLRDL [W6++], [W7++]
};
constexpr int registersPerPass = 6;

void registerPass() {
  PIC_Six(CLR_W7);
  PIC_Nop(1);
  for (int half = 0; half < 2; ++half)
    for (const uint32_t read : registerReads)
      tableRead(read);
  for (uint32_t w = 0; w < registersPerPass; ++w) {
    PIC_Six(MOV_W0_TO_VISI + w);
    PIC_Nop(1);
    PIC_RegOut();
    PIC_Nop(1);
  }
  PIC_ExitResetVector();
}

struct TReadSequence {
  TReadPass pass;
  int pairsPerPass;
  uint32_t w7; // W7 before the first pass
};

TReadSequence sequence(TPicReadBack readBack) {
  if (readBack == TPicReadBack::Registers)
    return {registerPass, 2, 0};
  return {visiPass, 1, VISI};
}

std::vector<uint32_t> readCode(TPicReadBack readBack, uint32_t address, int count) {
  const TReadSequence s = sequence(readBack);
  std::vector<uint32_t> words;
  PIC_ExitResetVector();
  PIC_WriteSfr(0, TBLPAG, address >> 16 & 0xFF);
  PIC_MovLit(6, address & 0xFFFF);
  PIC_MovLit(7, s.w7);
  PIC_Nop(1);
  while (int(words.size()) < count && PIC_Ok()) {
    const int pairsLeft = (count - int(words.size()) + 1) / 2;
    const int passes = (std::min(pairsLeft, pairsPerTransfer) + s.pairsPerPass - 1) / s.pairsPerPass;
    PIC_DeferReads();
    for (int pass = 0; pass < passes; ++pass)
      s.pass();
    const std::vector<uint16_t> visi = PIC_DeferredWords();
    for (size_t at = 0; at + 2 < visi.size(); at += 3) {
      const uint16_t low0 = visi[at], uppers = visi[at + 1], low1 = visi[at + 2];
      PIC_LogVisi(low0), PIC_LogVisi(uppers), PIC_LogVisi(low1);
      words.push_back(uint32_t(uppers & 0xFF) << 16 | low0);
      words.push_back(uint32_t(uppers >> 8) << 16 | low1);
    }
  }
  PIC_ExitResetVector();
  words.resize(size_t(std::max(count, 0)), 0);
  return PIC_Finish() ? words : std::vector<uint32_t>{};
}
} // namespace

std::vector<uint32_t> PIC_ReadCodeE(uint32_t address, int count) {
  return readCode(PIC().readBack, address, count);
}

std::vector<uint32_t> PIC_ReadCodeThroughE(TPicReadBack readBack, uint32_t address, int count) {
  return readCode(readBack, address, count);
}
