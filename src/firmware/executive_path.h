#pragma once
// The in-circuit fallback after ICSP entry: identify the part, prepare the
// programming executive's rows when the part lacks it, and write reset
// vector, boot loader area, executive rows and configuration bytes.
#include "firmware/update_state.h"

#include <QByteArray>
#include <QStringList>

struct TCHIP_CONNECTION {
  bool found = false;
  bool executive = false;
  QByteArray config; // always empty: identification does not read them
};

TCHIP_CONNECTION FW_ConnectChip(bool useExecutive);
// Appends "0xAAAAAA:HEX" lines, one per executive row, from the carried
// executive image. False when it is missing or not an executive image.
bool FW_LoadExecutive(QStringList &execRows);
// The executive image's lines as rows, for tests and the resource above.
bool FW_ExecutiveRows(const QStringList &hexLines, QStringList &execRows);
// The rows written by ICSP, "RRRR:HEX", in the order of the list (they are
// written from the last line to the first).
QStringList FW_ChipRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows);
// Page erases over executive memory by plain ICSP: a bulk erase leaves it.
void FW_EraseExecutiveMemory(const TFLUSHY_CAPA &capa);
// verify: read the rows and configuration bytes back once all are written.
void FW_ProgramChip(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows,
                    const QByteArray &configBytes, bool recovery, bool verify);
