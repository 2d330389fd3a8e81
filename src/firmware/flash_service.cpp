#include "firmware/flash_service.h"

#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "foundation/bytes.h"
#include "foundation/log.h"
#include "icsp/pic_state.h"

namespace {
constexpr int32_t flashTimeoutMs = 2500;

TFLUSHY_CAPA defaultsFor(int chipType) {
  TFLUSHY_CAPA c;
  c.bootAdrFirst = 0x800;
  c.bootAdrLast = 0xFFF;
  c.rowsPerPage = 8;
  if (chipType == 2) {
    c.bootRowFirst = 8, c.bootRowLast = 15, c.rowBytes = 384, c.rowAdr = 256, c.rowCount = 1368;
    c.execRowFirst = 0x8000, c.execRowLast = 0x800F;
  } else if (chipType == 1) {
    c.bootRowFirst = 16, c.bootRowLast = 31, c.rowBytes = 192, c.rowAdr = 128, c.rowCount = 688;
    c.execRowFirst = 0x10000, c.execRowLast = 0x1001F;
  }
  return c;
}

bool status(const QByteArray &reply) {
  QByteArray body = reply;
  return BYT_TakeLE(body, 2) != 0;
}

void logStatus(const char *what, uint32_t address, bool ok, bool debug) {
  if (debug)
    LOG_Write(QStringLiteral("%1%2 %3").arg(QLatin1String(what), PIC_Hex(address, 6),
                                            ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
}
} // namespace

void FLS_Defaults(int chipType, TFLUSHY_CAPA &capa) { capa = defaultsFor(chipType); }

TFLUSHY_CAPA FLS_ParseCapa(QByteArray reply) {
  TFLUSHY_CAPA c;
  c.capa = BYT_TakeLE(reply, 2);
  c.bootAdrFirst = BYT_TakeLE(reply, 4);
  c.bootAdrLast = BYT_TakeLE(reply, 4);
  for (uint32_t *field : {&c.bootRowFirst, &c.bootRowLast, &c.rowsPerPage, &c.rowBytes, &c.rowAdr,
                          &c.rowCount, &c.execRowFirst, &c.execRowLast})
    *field = BYT_TakeLE(reply, 2);
  return c;
}

TFLUSHY_CAPA FLS_Query(bool beforeUpdate) {
  return FLS_ParseCapa(
      DEV_Command(DEV_FlashCode, DEV_FlashQueryArgument, BYT_FromLE(2, beforeUpdate ? 1 : 0)));
}

bool FLS_ErasePage(uint32_t address, bool debug) {
  const bool ok =
      status(DEV_Command(DEV_FlashCode, DEV_FlashEraseArgument, BYT_FromLE(4, address), flashTimeoutMs));
  logStatus("FLUSH_ERASE_PAGE_0x", address, ok, debug);
  return ok;
}

bool FLS_WriteRow(uint32_t address, const QByteArray &packedRow, bool debug) {
  const bool ok = status(
      DEV_Command(DEV_FlashCode, DEV_FlashWriteArgument, BYT_FromLE(4, address) + packedRow, flashTimeoutMs));
  logStatus("FLUSH_WRITE_ROW_0x", address, ok, debug);
  return ok;
}

void FLS_EnterLoader() { DEV_Command(DEV_FlashCode, DEV_FlashLoaderArgument, {}, DEV_SendOnly); }
