#pragma once
// The rows and configuration bytes just written by ICSP, read back from the
// part: through the executive when it runs, by table reads otherwise. The
// first word that differs fails the run.
#include "firmware/update_state.h"

#include <QByteArray>
#include <QStringList>

// rows as FW_ChipRowList gives them; step counts progress on from the
// writes.
void FW_ReadBackChip(const QStringList &rows, const TFLUSHY_CAPA &capa, const QByteArray &configBytes,
                     bool recovery, int &step);
