#pragma once
// The rows and configuration bytes just written by ICSP, read back from the
// part: through the executive when it runs, by table reads otherwise. The
// first word that differs fails the run.
#include "firmware/update_rows.h"

#include <QByteArray>

class TUpdateRun;

// rows in the order written, row numbers in rows of rowAdr addresses; step
// counts progress on from the writes. False at the first difference.
bool FW_ReadBackRows(const TUpdateRows &rows, uint32_t rowAdr, bool viaExecutive, int &step, TUpdateRun &run);
bool FW_ReadBackConfig(const QByteArray &configBytes, bool viaExecutive, TUpdateRun &run);
