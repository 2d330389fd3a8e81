#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/bytes.h"

namespace {
constexpr int MAX_GROUPS = 32;
constexpr qsizetype GROUP_BYTES = 12;
constexpr uint32_t NOP = 0x000000;

// Four instructions from the packed words in W0..W5 into the latches at W7:
// low word, upper byte, upper byte of the next, low word of the next.
void latchTwoInstructions() {
  for (uint32_t word : {0xBB0BB6u, 0xBBDBB6u, 0xBBEBB6u, 0xBB1BB6u}) {
    PIC_Six(word);
    PIC_Nop(2);
  }
}

// Every latch of the row is loaded, erased words where the row ends early:
// nothing promises what a latch left alone programs (some parts keep the
// last row's word in it).
void loadLatches(QByteArray row) {
  row = row.left(MAX_GROUPS * GROUP_BYTES);
  row.append(QByteArray(MAX_GROUPS * GROUP_BYTES - row.size(), char(0xFF)));
  PIC_WriteSfr(12, 0x54, 0xFA); // TBLPAG: the latch page
  PIC_MovLit(7, 0);             // W7: the first latch
  for (int group = 0; group < MAX_GROUPS; ++group) {
    for (int w = 0; w < 6; ++w)
      PIC_MovLit(w, BYT_TakeLE(row, 2));
    PIC_Six(0xEB0300); // CLR W6
    PIC_Six(NOP);
    latchTwoInstructions();
    latchTwoInstructions();
  }
}
} // namespace

bool PIC_WriteRowE(uint32_t address, const QByteArray &packedRow) {
  PIC_ExitResetVector();
  loadLatches(packedRow);
  PIC_SetNvmAddr(address);
  PIC_WriteSfr(10, 0x728, 0x4002); // write enable, row program
  PIC_Nop(2);
  PIC_NvmStartE(1000, 100, QStringLiteral("WRITE_PAGE ") + PIC_Hex(address, 6));
  PIC_ExitResetVector();
  return PIC_Finish();
}
