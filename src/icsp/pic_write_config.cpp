#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"

#include "foundation/bytes.h"
#include "foundation/log.h"

namespace {
constexpr uint32_t NOP = 0x000000;

uint32_t configEnd() {
  const TCHIP_DATA &chip = PIC().curChip;
  return chip.confAddr + 2 * chip.confRegs;
}

// An address outside the registers is refused with its address: nothing
// is written there, and the caller must not take it as written.
bool startsInConfigRange(uint32_t address) {
  if (address % 2 == 0 && address >= PIC().curChip.confAddr && address < configEnd())
    return true;
  PIC_Error(PIC_ConfigOutside, QStringLiteral("CONFIG ADDRESS OUTSIDE 0x") + PIC_Hex(address, 6));
  return false;
}

// Bytes beyond the last register are reported, never written elsewhere.
void reportExtra(const QByteArray &values, uint32_t start) {
  const auto room = int((configEnd() - start) / 2);
  if (values.size() > room)
    PIC_Error(PIC_ConfigExtraIgnored, QStringLiteral("CONFIG WRITE EXTRA IGNORED <") +
                                          BYT_ToHex(values.mid(room)) + QLatin1Char('>'));
}

// One register write, polled as every NVM cycle is: a reading taken
// before the part started the write must not end the wait.
void writeOneE(uint32_t address, uint8_t v) {
  LOG_Write(QStringLiteral("WRITEC(0x%1:0x%2)").arg(PIC_Hex(address, 6), PIC_Hex(v, 2)));
  PIC_MovLit(0, v);
  PIC_Six(0xBB0B80); // TBLWTL W0, [W7]
  PIC_Nop(2);
  PIC_SetNvmAddr(address);
  PIC_WriteSfr(10, 0x728, 0x4000);
  PIC_Nop(2);
  PIC_NvmCycleE(100, 100, [&](uint32_t, uint16_t) {
    PIC_Error(PIC_ConfigWriteFailedE,
              QStringLiteral("CONFIG WRITE FAILED 0x%1:0x%2").arg(PIC_Hex(address, 6), PIC_Hex(v, 2)));
  });
}
} // namespace

bool PIC_WriteConfigE(uint32_t address, const QByteArray &values) {
  if (values.isEmpty() || !startsInConfigRange(address))
    return PIC_Ok();
  const uint32_t start = address;
  PIC_ExitResetVector();
  PIC_MovLit(7, 0);
  PIC_WriteSfr(12, 0x54, 0xFA);
  int used = 0;
  for (; used < values.size() && PIC_Ok() && address < configEnd(); ++used, address += 2)
    writeOneE(address, uint8_t(values[used]));
  reportExtra(values, start);
  return PIC_Finish();
}

bool PIC_WriteConfigH(uint32_t address, const QByteArray &values) {
  if (values.isEmpty() || !startsInConfigRange(address))
    return PIC_Ok();
  const uint32_t start = address;
  for (uint32_t word : {0x040200u, 0x040200u, NOP})
    PIC_Six(word);
  PIC_Six(0x200007 + (address & 0xFFFF) * 16); // MOV #offset, W7
  PIC_Six(0x24000A);                           // MOV #0x4000, W10
  PIC_Six(0x883B0A);                           // MOV W10, NVMCON
  PIC_Six(0x200000 + (address >> 16 & 0xFF) * 16);
  PIC_Six(0x880190); // MOV W0, TBLPAG
  int used = 0;
  for (; used < values.size() && PIC_Ok() && address < configEnd(); ++used, address += 2) {
    PIC_Six(0x200000 + uint32_t(uint8_t(values[used])) * 16); // MOV #v, W0
    PIC_Six(0xBB1B80);                                        // TBLWTL W0, [W7++]
    PIC_Six(NOP);
    PIC_Six(NOP);
    PIC_NvmStartH(100, 100, false, QStringLiteral("CONFIG_WRITE ") + PIC_Hex(address, 6));
  }
  reportExtra(values, start);
  return PIC_Finish();
}
