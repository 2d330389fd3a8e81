#pragma once
// The dataset import: writes one class of a parameter list into the
// instrument. It runs as the file import's dataset hook, so chosen, dropped
// and command-line files all take the same path.
#include "foundation/dataset_options.h"

#include <QString>
#include <QStringList>

// The firmware area's file import (ImportFile), which recognises, unwraps
// and checks a file and hands a parameter list to DS_Import while an
// instrument is present; given at start-up.
using TDS_FileImport = bool (*)(const QString &fileName, bool onlyNewer, const TDS_OPTIONS &options);
// Why the file import refused its last file.
using TDS_ImportRefusal = QString (*)();
void DS_Initialize(TDS_FileImport importFile, TDS_ImportRefusal refusal);
// Forgets the file import and the dry run (tests).
void DS_ResetForTests();

bool DS_Import(const QStringList &lines, const TDS_OPTIONS &options);

// A dry run reads but writes nothing: it lists each parameter it would
// write and sends no end-of-import command.
void DS_SetDryRun(bool on);

struct TDS_IMPORT_RESULT {
  bool ran = false; // false: no list reached the instrument
  bool ok = false;
  bool dryRun = false; // imported counts what would have been written
  int imported = 0;
  int skipped = 0;
  int code = 0; // on failure, with what went wrong
  QString message;
};
// The file import on the file, then FAIL with nothing imported when no list
// reached an instrument (none present, or the file was refused).
TDS_IMPORT_RESULT DS_ImportFile(const QString &fileName, const TDS_OPTIONS &options);
// The file-open dialog, then DS_ImportFile; false when cancelled.
bool DS_ChooseAndImport(const TDS_OPTIONS &options);

// The options of the two menu commands.
TDS_OPTIONS DS_CurveOptions();
TDS_OPTIONS DS_SettingsOptions();
