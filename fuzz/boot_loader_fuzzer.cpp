// The flash geometry the running firmware reports: any reply reads into the
// fields it carries (a short one as zeros), and the row list built on that
// geometry names only rows the geometry allows.
#include "firmware/boot_loader_transfer.h"
#include "firmware/flash_service.h"
#include "firmware/update_rows.h"
#include "foundation/bytes.h"
#include "foundation/strings.h"
#include "fuzz_lines.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int replyBytes = 2 + 4 + 4 + 8 * 2;

QByteArray encoded(const TFLUSHY_CAPA &c) {
  QByteArray reply = BYT_FromLE(2, c.capa) + BYT_FromLE(4, c.bootAdrFirst) + BYT_FromLE(4, c.bootAdrLast);
  for (uint32_t field : {c.bootRowFirst, c.bootRowLast, c.rowsPerPage, c.rowBytes, c.rowAdr, c.rowCount,
                         c.execRowFirst, c.execRowLast})
    reply += BYT_FromLE(2, field);
  return reply;
}

bool allowed(uint32_t row, const TFLUSHY_CAPA &c) {
  const bool application = row < c.rowCount && (row < c.bootRowFirst || row > c.bootRowLast);
  return application || (row >= c.execRowFirst && row <= c.execRowLast);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const TFLUSHY_CAPA capa = FLS_ParseCapa(reply);
  if (encoded(capa) != BYT_PadRight(reply.left(replyBytes), 0, replyBytes))
    abort();

  // A small image with data in every 16th instruction; the executive rows
  // are the rest of the input, one "RRRR:HEX" line each.
  static const QByteArray image = [] {
    QByteArray bytes(0x200, static_cast<char>(0xFF));
    for (qsizetype i = 0; i < bytes.size(); i += 64)
      bytes[i] = 0x12;
    return bytes;
  }();
  const QStringList lines =
      FUZZ_Lines(data + std::min<size_t>(size, replyBytes), size - std::min<size_t>(size, replyBytes));
  TUpdateRows executive;
  for (const QString &line : lines.mid(0, 64))
    executive.push_back({STR_HexToInt(line.section(QLatin1Char(':'), 0, 0)),
                         STR_HexToBytes(line.section(QLatin1Char(':'), 1))});
  for (const TUpdateRow &row : BL_BuildRowList(image, capa, executive))
    if (!allowed(row.row, capa))
      abort();
  return 0;
}
