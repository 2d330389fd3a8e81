#pragma once
// The rows and configuration bytes just written by ICSP, read back from the
// part: through the executive when it runs, by table reads otherwise. The
// first word that differs fails the run.
#include "firmware/update_rows.h"

#include <QByteArray>

// rows as FW_ChipRowList gives them, row numbers in rows of rowAdr
// addresses; step counts progress on from the writes.
void FW_ReadBackChip(const TUpdateRows &rows, uint32_t rowAdr, const QByteArray &configBytes,
                     bool viaExecutive, int &step);
