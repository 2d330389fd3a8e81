#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include <algorithm>

namespace {
constexpr uint32_t VISI = 0xF88;
constexpr uint32_t TBLRDL_TO_VISI = 0xBA0B96;      // TBLRDL [W6], [W7]
constexpr uint32_t TBLRDH_B_POST_POST = 0xBADBB6;  // TBLRDH.B [W6++], [W7++]
constexpr uint32_t TBLRDH_B_PRE_DEC = 0xBAD3D6;    // TBLRDH.B [++W6], [W7--]
constexpr uint32_t TBLRDL_POST_TO_VISI = 0xBA0BB6; // TBLRDL [W6++], [W7]
// A table read needs five cycles before its result is in VISI.
constexpr int tableReadNops = 5;

// One row of the largest parts.
constexpr int passesPerTransfer = 64;

uint16_t tableReadOut(uint32_t instruction) { return PIC_SixToVisi(instruction, tableReadNops); }
} // namespace

// Two instructions per pass: the low word of the first, both upper bytes
// in one VISI word, the low word of the second. A row's worth of passes
// goes out before its words are looked at.
std::vector<uint32_t> PIC_ReadCodeE(uint32_t address, int count) {
  std::vector<uint32_t> words;
  PIC_ExitResetVector();
  PIC_WriteSfr(0, 0x54, address >> 16 & 0xFF); // TBLPAG
  PIC_MovLit(6, address & 0xFFFF);
  PIC_MovLit(7, VISI);
  PIC_Nop(1);
  while (int(words.size()) < count && PIC_Ok()) {
    const int passes = std::min((count - int(words.size()) + 1) / 2, passesPerTransfer);
    PIC_DeferReads();
    for (int pass = 0; pass < passes; ++pass) {
      tableReadOut(TBLRDL_TO_VISI);
      PIC_Six(TBLRDH_B_POST_POST);
      PIC_Nop(tableReadNops);
      tableReadOut(TBLRDH_B_PRE_DEC);
      tableReadOut(TBLRDL_POST_TO_VISI);
    }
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
