#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/tick.h"

namespace {
const QString ERASECHIP = QStringLiteral("ERASECHIP");

bool finish(uint32_t elapsed, uint32_t address) {
  if (!PIC_Finish()) {
    PIC_Error(PIC_BulkEraseFailed, QStringLiteral("BULKERASE FAILED 0x") + PIC_Hex(address, 6));
    return false;
  }
  LOG_Write(QStringLiteral("BULKERASE:") + FMT_Duration(elapsed, true) + QStringLiteral(" 0x") +
            PIC_Hex(address, 6));
  return true;
}
} // namespace

bool PIC_BulkEraseE() {
  const uint32_t t0 = SYS_GetTick();
  PIC_ExitResetVector();
  PIC_WriteSfr(10, 0x728, 0x400E); // NVMCON: write enable, bulk erase
  PIC_Nop(2);
  PIC_WriteSfr(3, 0x72C, 0);
  PIC_WriteSfr(2, 0x72A, 0);
  PIC_Nop(2);
  const bool done = PIC_NvmStartE(1000, 2500, ERASECHIP + QStringLiteral(" 000000"));
  const uint32_t elapsed = SYS_GetTick() - t0;
  if (!done)
    PIC_Error(PIC_TimeoutE, QStringLiteral("TIMEOUT %1ms [%2]").arg(elapsed).arg(ERASECHIP));
  else if (SYS_Facts().Devl || (PIC().logLevel & PIC_LOG_DETAIL))
    LOG_Write(QStringLiteral("%1 %2ms").arg(ERASECHIP).arg(elapsed));
  return finish(elapsed, 0);
}

bool PIC_BulkEraseH(uint32_t address) {
  const uint32_t t0 = SYS_GetTick();
  for (uint32_t word : {0x040200u, 0x040200u, 0x000000u, 0x2404FAu, 0x883B0Au})
    PIC_Six(word);                                 // exit the reset vector; NVMCON := 0x404F
  PIC_Six(0x200000 + (address >> 16 & 0xFF) * 16); // MOV #page, W0
  PIC_Six(0x880190);                               // MOV W0, TBLPAG
  PIC_Six(0x200001 + (address & 0xFFFF) * 16);     // MOV #offset, W1
  PIC_Six(0x000000);
  PIC_Six(0xBB0881); // TBLWTL W1, [W1]
  PIC_Six(0x000000);
  PIC_Six(0x000000);
  for (uint32_t word : {0x200550u, 0x883B30u, 0x200AA1u, 0x883B31u})
    PIC_Six(word); // NVMKEY 0x55, 0xAA
  PIC_NvmStartH(500000, 1000, true, QStringLiteral("BULK_ERASE "));
  return finish(SYS_GetTick() - t0, address);
}
