#pragma once
// Rows as the update writes them: a row number and its packed bytes. Text
// is made of them only for logs and developer dumps.
#include "firmware/update_state.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <vector>

struct TUpdateRow {
  uint32_t row = 0;
  QByteArray packed;
  bool operator==(const TUpdateRow &) const = default;
};
using TUpdateRows = std::vector<TUpdateRow>;

// Row `row` of a four-bytes-per-instruction image, `instructions` long,
// from HEX byte address 2 x row x rowAdr; nothing when it holds no data.
std::optional<TUpdateRow> UPD_CutRow(const QByteArray &image, uint32_t row, uint32_t rowAdr,
                                     int instructions);
// The executive's rows from execRowLast down to execRowFirst, those the
// executive has.
void UPD_AppendExecutiveRows(TUpdateRows &rows, const TFLUSHY_CAPA &capa, const TUpdateRows &executive);
// "RRRR:HEX", the row number as at least four upper-case hex digits.
QString UPD_RowText(const TUpdateRow &row);
QStringList UPD_RowTexts(const TUpdateRows &rows);
