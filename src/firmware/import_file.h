#pragma once
// Takes over a dropped or found file: firmware HEX text, a parameter list,
// or either of them sealed and Base64-wrapped.
#include <QString>
#include <QStringList>

// Which parameter classes a dataset job takes, and whether an export is sealed.
struct TDS_OPTIONS {
  bool sysData = false;
  bool calData = false;
  bool curveData = false;
  bool setupData = false;
  bool sealed = false;
};

bool ImportFile(const QString &fileName, bool onlyNewer, const TDS_OPTIONS &options);

// The dataset import that takes a parameter list while an instrument is
// present; nothing is imported while none is set.
using TFW_DatasetImport = void (*)(const QStringList &lines, const TDS_OPTIONS &options);
void FW_SetDatasetImportHook(TFW_DatasetImport hook);
