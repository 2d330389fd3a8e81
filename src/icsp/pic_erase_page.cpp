#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

bool PIC_ErasePageE(uint32_t address) {
  PIC_ExitResetVector();
  PIC_WriteSfr(10, 0x728, 0x4003); // NVMCON: write enable, page erase
  PIC_Nop(2);
  PIC_WriteSfr(3, 0x72C, address >> 16);
  PIC_WriteSfr(2, 0x72A, address & 0xFFFF);
  PIC_Nop(2);
  return PIC_NvmStartE(1000, 2500, QStringLiteral("ERASEPAGE ") + PIC_Hex(address, 6));
}
