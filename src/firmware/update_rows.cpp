#include "firmware/update_rows.h"

#include "foundation/bytes.h"
#include "icsp/pic_operations.h"

#include <algorithm>

std::optional<TUpdateRow> UPD_CutRow(const QByteArray &image, uint32_t row, uint32_t rowAdr,
                                     int instructions) {
  const TImageRow cut = PIC_ReadImageRow(image, int(2 * row * rowAdr), instructions);
  if (!cut.hasData)
    return std::nullopt;
  return TUpdateRow{row, cut.packed};
}

void UPD_AppendExecutiveRows(TUpdateRows &rows, const TFLUSHY_CAPA &capa, const TUpdateRows &executive) {
  TUpdateRows inRange;
  for (const TUpdateRow &row : executive)
    if (row.row >= capa.execRowFirst && row.row <= capa.execRowLast && !row.packed.isEmpty())
      inRange.push_back(row);
  std::sort(inRange.begin(), inRange.end(),
            [](const TUpdateRow &a, const TUpdateRow &b) { return a.row > b.row; });
  rows.insert(rows.end(), inRange.begin(), inRange.end());
}

QString UPD_RowText(const TUpdateRow &row) {
  return QStringLiteral("%1:").arg(row.row, 4, 16, QLatin1Char('0')).toUpper() + BYT_ToHex(row.packed);
}

QStringList UPD_RowTexts(const TUpdateRows &rows) {
  QStringList lines;
  for (const TUpdateRow &row : rows)
    lines << UPD_RowText(row);
  return lines;
}
