#include "firmware/update_rows.h"

#include "foundation/bytes.h"
#include "foundation/strings.h"

QString UPD_RowLine(uint32_t row, const QByteArray &bytes) {
  return QStringLiteral("%1:").arg(row, 4, 16, QLatin1Char('0')).toUpper() + BYT_ToHex(bytes);
}

void UPD_AppendExecutiveRows(QStringList &rows, const TFLUSHY_CAPA &capa, const QStringList &execRows) {
  if (execRows.isEmpty())
    return;
  for (uint32_t r = capa.execRowLast + 1; r-- > capa.execRowFirst;) {
    const qsizetype k = r - capa.execRowFirst;
    if (k >= execRows.size())
      continue;
    const QString data = execRows[k].section(QLatin1Char(':'), 1);
    if (!data.isEmpty())
      rows << UPD_RowLine(r, STR_HexToBytes(data));
  }
}

uint32_t UPD_LineRow(const QString &line) { return STR_HexToInt(line.section(QLatin1Char(':'), 0, 0)); }

QByteArray UPD_LineBytes(const QString &line) { return STR_HexToBytes(line.section(QLatin1Char(':'), 1)); }
