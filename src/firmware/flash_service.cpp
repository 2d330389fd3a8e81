#include "firmware/flash_service.h"

#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "foundation/bytes.h"
#include "foundation/log.h"
#include "icsp/chip_catalogue.h"
#include "icsp/pic_state.h"

namespace {
constexpr int32_t flashTimeoutMs = 2500;

// What the part's record gives for an instrument that reports no geometry.
TFLUSHY_CAPA geometryOf(const TCHIP_DATA &part) {
  TFLUSHY_CAPA c;
  if (part.devID == 0)
    return c;
  c.rowAdr = 2 * part.instPerRow;
  c.rowBytes = 3 * part.instPerRow;
  c.rowsPerPage = part.pagRows;
  c.rowCount = part.rows;
  c.bootRowFirst = part.bootRowFirst;
  c.bootRowLast = part.bootRowLast;
  c.bootAdrFirst = part.bootRowFirst * c.rowAdr;
  c.bootAdrLast = (part.bootRowLast + 1) * c.rowAdr - 1;
  c.execRowFirst = part.execAddr / c.rowAdr;
  c.execRowLast = c.execRowFirst + part.execRows - 1;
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

void FLS_Defaults(int chipType, TFLUSHY_CAPA &capa) { capa = geometryOf(PIC_CatalogueEntry(chipType)); }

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
