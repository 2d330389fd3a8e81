#pragma once
// Takes over a dropped or found file: firmware HEX text, a parameter list,
// or either of them sealed and Base64-wrapped.
#include "foundation/dataset_options.h"

#include <QString>
#include <QStringList>
#include <cstdint>

bool ImportFile(const QString &fileName, bool onlyNewer, const TDS_OPTIONS &options);
// Why the last ImportFile refused its file ("no such file", "the checksum
// does not match", ...); empty after a file it took.
QString FW_ImportRefusal();
// The update's code for that refusal: 706 when the HEX text does not
// read, 716 otherwise.
int32_t FW_ImportRefusalCode();

// The dataset import that takes a parameter list while an instrument is
// present; nothing is imported while none is set.
// True when the import wrote what the list asked for.
using TFW_DatasetImport = bool (*)(const QStringList &lines, const TDS_OPTIONS &options);
void FW_SetDatasetImportHook(TFW_DatasetImport hook);
