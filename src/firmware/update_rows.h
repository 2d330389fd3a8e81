#pragma once
// Row lists shared by the boot loader transfer and the in-circuit writer:
// "RRRR:HEX" lines, the row number as at least four upper-case hex digits.
#include "firmware/update_state.h"

#include <QByteArray>
#include <QStringList>

QString UPD_RowLine(uint32_t row, const QByteArray &bytes);
// The executive rows from execRowLast down to execRowFirst, each that the
// executive list has and that holds data.
void UPD_AppendExecutiveRows(QStringList &rows, const TFLUSHY_CAPA &capa, const QStringList &execRows);
// Row number and bytes of one line.
uint32_t UPD_LineRow(const QString &line);
QByteArray UPD_LineBytes(const QString &line);
