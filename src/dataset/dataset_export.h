#pragma once
// The parameter list export: every parameter of the connected instrument
// into a (sealed) parameter list file, as a busy-mode job.
#include "foundation/dataset_options.h"

#include <QString>

struct TDS_EXPORT_RESULT {
  bool ok = false;
  QString path;    // the file written; empty when none was
  int objects = 0; // rows of the list
  int read = 0;    // parameters the instrument holds
  int code = 0;    // on failure, with what went wrong
  QString message;
};

// Reads the list and writes it into a new file in folder, with no busy mode
// and no memo: the export's work, and the import's backup.
TDS_EXPORT_RESULT DS_SaveList(const TDS_OPTIONS &options, const QString &folder);
// folder empty: the Dataset folder beside the tool.
TDS_EXPORT_RESULT DS_ExportTo(const TDS_OPTIONS &options, const QString &folder);
bool DS_Export(const TDS_OPTIONS &options);
