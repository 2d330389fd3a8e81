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
// Forgets the file import and the import mode (tests).
void DS_ResetForTests();

bool DS_Import(const QStringList &lines, const TDS_OPTIONS &options);

// How the next imports run.
struct TDS_IMPORT_MODE {
  // Check and list every row, write nothing, send no end-of-import command.
  bool dryRun = false;
  // A list with refused rows writes its good rows; otherwise it writes none.
  bool skipBadRows = false;
  // Before the first write, the instrument's whole set is saved as a sealed
  // list, so importing that file undoes the import.
  bool backup = true;
  QString backupFolder; // empty: the Dataset folder
};
void DS_SetImportMode(const TDS_IMPORT_MODE &mode);

// Every row of the list is one of: imported (written: read back as
// written, or failed: the instrument holds another value afterwards, or did
// not answer its read-back), skipped, refused, or held back (good, but not
// written because of refused rows, a missing backup or a stop), so
// rows = imported + skipped + refused + heldBack.
struct TDS_IMPORT_RESULT {
  bool ran = false; // false: no list reached the instrument
  bool ok = false;
  bool dryRun = false; // imported and changed count what would have been written
  int rows = 0;        // rows of the list below its title and header
  int imported = 0;    // written
  int changed = 0;     // of those imported, read back with a value other than the instrument's before
  int failed = 0;      // of those imported, the instrument holds another value or did not answer
  int skipped = 0;
  int refused = 0;
  int heldBack = 0;
  int warned = 0;     // rows written or held back whose value text is not their number's
  QString backupPath; // the backup list made before writing; empty when none was
  int code = 0;       // on failure, with what went wrong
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
