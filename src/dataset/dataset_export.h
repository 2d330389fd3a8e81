#pragma once
// The parameter list export: every parameter of the connected instrument
// into a (sealed) parameter list file, as a busy-mode job.
#include "foundation/dataset_options.h"

#include <QString>

struct TDS_EXPORT_RESULT {
  bool ok = false;
  QString path; // the file written; empty when none was
  int objects = 0;
};

// folder empty: the Dataset folder beside the tool.
TDS_EXPORT_RESULT DS_ExportTo(const TDS_OPTIONS &options, const QString &folder);
bool DS_Export(const TDS_OPTIONS &options);
