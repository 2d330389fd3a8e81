#include "dataset/dataset_import.h"

#include "dataset/dataset_export.h"
#include "dataset/dataset_file.h"
#include "dataset/import_check.h"
#include "dataset/import_report.h"
#include "dataset/parameter_list.h"
#include "device/frame_protocol.h"
#include "device/link_supervisor.h"
#include "device/parameter_access.h"
#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/textfile.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {
// An index that names no sound: the system's default beep.
constexpr int defaultBeep = 127;

enum TImportError : int {
  IMP_NOT_IMPORTED = 511,
  IMP_INCOMPLETE = 512,   // values the instrument did not take as written
  IMP_REFUSED = 513,      // rows refused: nothing written
  IMP_REFUSED_LEFT = 514, // rows refused and left out, the good ones written
  IMP_NOT_ENDED = 515,    // no answer to the end of the import
  IMP_NO_BACKUP = 516,    // no backup could be saved: nothing written
};

struct TImportState {
  TDS_FileImport importFile = nullptr;
  TDS_ImportRefusal refusal = nullptr;
  TDS_IMPORT_MODE mode;
  TDS_IMPORT_RESULT last;
};

TImportState &state() {
  static TImportState s;
  return s;
}

void logOptions(const TDS_OPTIONS &options) {
  const std::pair<bool, const char *> classes[] = {{options.sysData, "[system data]"},
                                                   {options.calData, "[calibration data]"},
                                                   {options.curveData, "[sensor curve data]"},
                                                   {options.setupData, "[setup data]"}};
  for (const auto &[set, caption] : classes)
    if (set)
      JOB_Log(QLatin1String(caption));
}

// The first error is the one reported; later ones show in the row lines.
void fail(TDS_IMPORT_RESULT &run, int code, const QString &message) {
  if (run.code == 0) {
    run.code = code;
    run.message = message;
  }
  run.ok = false;
}

QString rowsText(qsizetype n) { return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n); }

bool writes(const TDS_ROW_PLAN &plan) { return plan.action == TDS_RowAction::Write; }

// A stop is what the run reports, whatever was found before it.
void failStopped(TDS_IMPORT_RESULT &run, const QString &message) {
  run.code = 0;
  fail(run, JOB_E_STOPPED, message);
}

void failStoppedUnwritten(TDS_IMPORT_RESULT &run) {
  failStopped(run, QStringLiteral("STOPPED BY USER before the first write, nothing written"));
}

// Every row checked before anything is written; a code written twice is
// refused the second time, as either value could be meant. Empty when a
// stop came first.
std::vector<TDS_ROW_PLAN> checkRows(const QStringList &rows, int firstLine, const TDS_OPTIONS &options) {
  std::vector<TDS_ROW_PLAN> plans;
  std::map<int32_t, int> seen;
  PRG_Begin(QStringLiteral("CHECK"), 0, int(rows.size()));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    PRG_Step(int(i));
    if (JOB_StopAsked()) {
      PRG_EndEarly();
      return {};
    }
    TDS_ROW_PLAN plan = DS_CheckRow(rows[i], firstLine + int(i), options);
    if (writes(plan)) {
      const auto [at, first] = seen.emplace(plan.code, plan.line);
      if (!first) {
        plan.action = TDS_RowAction::Refuse;
        plan.why = QStringLiteral("the ID is given before, on line %1").arg(at->second);
      }
    }
    plans.push_back(plan);
  }
  PRG_End();
  return plans;
}

void holdBack(std::vector<TDS_ROW_PLAN> &plans, const QString &why) {
  for (TDS_ROW_PLAN &plan : plans)
    if (writes(plan) && plan.outcome == TDS_RowOutcome::Pending) {
      plan.outcome = TDS_RowOutcome::HeldBack;
      plan.why = plan.why.isEmpty() ? why : plan.why + QStringLiteral("; ") + why;
    }
}

// The instrument's whole set as a sealed list, before anything changes it.
bool saveBackup(TDS_IMPORT_RESULT &run) {
  const QString folder = state().mode.backupFolder;
  const TDS_EXPORT_RESULT backup =
      DS_SaveList({true, true, true, true, true}, folder.isEmpty() ? DS_DatasetFolder() : folder);
  if (backup.code == JOB_E_STOPPED) {
    failStoppedUnwritten(run);
    return false;
  }
  if (!backup.ok) {
    fail(run, IMP_NO_BACKUP,
         QStringLiteral("no backup of the instrument's settings could be saved (%1), nothing written")
             .arg(backup.message));
    return false;
  }
  run.backupPath = backup.path;
  JOB_Log(QStringLiteral("backup saved: \"%1\"").arg(backup.path));
  JOB_Log(QStringLiteral("importing the backup the same way undoes this import"));
  return true;
}

// The rows written; a stop asked between two rows holds the rest back.
int writeRows(std::vector<TDS_ROW_PLAN> &plans) {
  int written = 0;
  PRG_Begin(QStringLiteral("LOAD"), 0, int(plans.size()));
  for (size_t i = 0; i < plans.size(); ++i) {
    PRG_Step(int(i));
    TDS_ROW_PLAN &plan = plans[i];
    if (!writes(plan) || plan.outcome != TDS_RowOutcome::Pending)
      continue;
    if (JOB_StopAsked()) {
      holdBack(plans, QStringLiteral("not written, as the import was stopped"));
      PRG_EndEarly();
      return written;
    }
    JOB_NoteWritten();
    // The reply's echo is not trusted: the value is read back below.
    PRM_WriteValue(plan.code, plan.value, false);
    plan.outcome = TDS_RowOutcome::Written;
    ++written;
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("pimp:%1").arg(plan.code, 4, 10, QLatin1Char('0')));
  }
  PRG_End();
  return written;
}

// What was written is what the instrument holds, or the row says otherwise.
void readBack(std::vector<TDS_ROW_PLAN> &plans) {
  PRG_Begin(QStringLiteral("VERIFY"), 0, int(plans.size()));
  for (size_t i = 0; i < plans.size(); ++i) {
    PRG_Step(int(i));
    TDS_ROW_PLAN &plan = plans[i];
    if (plan.outcome != TDS_RowOutcome::Written)
      continue;
    plan.holds = PRM_ReadValue(plan.code);
    if (DEV().lastResult != DEV_OK) {
      plan.outcome = TDS_RowOutcome::Unread;
      plan.why = QStringLiteral("no answer when read back");
    } else if (plan.holds != plan.value) {
      plan.outcome = TDS_RowOutcome::Differs;
      plan.why = QStringLiteral("the instrument holds %1").arg(plan.holds);
    }
  }
  PRG_End();
}

// Each row in one of imported, skipped, refused and held back; changed and
// failed among the imported, as the row lines name them.
void count(const TDS_ROW_PLAN &plan, TDS_IMPORT_RESULT &run) {
  ++run.rows;
  switch (plan.action) {
  case TDS_RowAction::Skip: ++run.skipped; return;
  case TDS_RowAction::Refuse: ++run.refused; return;
  case TDS_RowAction::Write: break;
  }
  if (plan.textWarning)
    ++run.warned;
  switch (plan.outcome) {
  case TDS_RowOutcome::HeldBack: ++run.heldBack; return;
  case TDS_RowOutcome::Differs:
  case TDS_RowOutcome::Unread:
    ++run.imported;
    ++run.failed;
    return;
  case TDS_RowOutcome::Pending:
  case TDS_RowOutcome::Written: break;
  }
  ++run.imported;
  if (plan.value != plan.before)
    ++run.changed;
}

void logCount(const QString &what, int n) {
  if (n > 0)
    JOB_Log(QStringLiteral("objects %1: %2").arg(what).arg(n));
}

void logResult(const TDS_IMPORT_RESULT &run) {
  JOB_Log(QStringLiteral("...DATASET IMPORT FINISHED"));
  JOB_Log(QStringLiteral("rows of the list: %1").arg(run.rows));
  logCount(run.dryRun ? QStringLiteral("that would be imported") : QStringLiteral("imported"), run.imported);
  logCount(run.dryRun ? QStringLiteral("that would change") : QStringLiteral("changed"), run.changed);
  logCount(QStringLiteral("skipped"), run.skipped);
  logCount(QStringLiteral("refused"), run.refused);
  logCount(QStringLiteral("held back"), run.heldBack);
  logCount(QStringLiteral("failed"), run.failed);
  logCount(QStringLiteral("with a value text that is not the number's"), run.warned);
  JOB_Log(QStringLiteral("result:") + (run.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
}

// Checks every row, then writes the good ones (all of them or, with refused
// rows, none unless told to leave those out), ends the import and reads
// every written value back.
void importRows(const QStringList &rows, int firstLine, const TDS_OPTIONS &options, TDS_IMPORT_RESULT &run) {
  const TDS_IMPORT_MODE &mode = state().mode;
  std::vector<TDS_ROW_PLAN> plans = checkRows(rows, firstLine, options);
  if (JOB_StopAsked()) {
    failStoppedUnwritten(run);
    return;
  }
  const auto refused = std::count_if(plans.begin(), plans.end(),
                                     [](const auto &p) { return p.action == TDS_RowAction::Refuse; });
  if (refused > 0 && !mode.skipBadRows) {
    fail(run, IMP_REFUSED, rowsText(refused) + QStringLiteral(" refused, nothing written"));
    holdBack(plans, QStringLiteral("not written, as rows of the list were refused"));
  } else if (refused > 0) {
    fail(run, IMP_REFUSED_LEFT,
         rowsText(refused) + QStringLiteral(" refused and left out, the others written"));
  }
  const bool anyWrite = std::any_of(plans.begin(), plans.end(), [](const auto &p) {
    return p.outcome == TDS_RowOutcome::Pending && writes(p);
  });
  if (!mode.dryRun && anyWrite && mode.backup && !saveBackup(run))
    holdBack(plans, run.code == JOB_E_STOPPED ? QStringLiteral("not written, as the import was stopped")
                                              : QStringLiteral("not written, as no backup could be saved"));
  if (!mode.dryRun && run.code != JOB_E_STOPPED) {
    const int written = writeRows(plans);
    const bool stopped = JOB_StopAsked();
    if (stopped && written == 0)
      failStoppedUnwritten(run);
    else if (stopped)
      failStopped(run, QStringLiteral("STOPPED BY USER after %1 written and read back, the rest held back")
                           .arg(rowsText(written)));
    // What was written is ended and checked: a stop never comes between a
    // write and its check.
    if (written > 0 || !stopped) {
      if (!PRM_EndImport())
        fail(run, IMP_NOT_ENDED, QStringLiteral("the instrument did not answer the end of the import"));
      readBack(plans);
    }
  }
  for (const TDS_ROW_PLAN &plan : plans) {
    JOB_Log(DS_RowLine(plan));
    count(plan, run);
  }
  if (run.failed > 0)
    fail(run, IMP_INCOMPLETE,
         QStringLiteral("%1 of the instrument's values %2 not those of the list")
             .arg(run.failed)
             .arg(run.failed == 1 ? QStringLiteral("is") : QStringLiteral("are")));
}
} // namespace

void DS_Initialize(TDS_FileImport importFile, TDS_ImportRefusal refusal) {
  state().importFile = importFile;
  state().refusal = refusal;
}

void DS_ResetForTests() { state() = TImportState{}; }

void DS_SetImportMode(const TDS_IMPORT_MODE &mode) { state().mode = mode; }

TDS_OPTIONS DS_CurveOptions() { return {false, false, true, false, true}; }
TDS_OPTIONS DS_SettingsOptions() { return {false, false, false, true, true}; }

bool DS_Import(const QStringList &lines, const TDS_OPTIONS &options) {
  TDS_IMPORT_RESULT run;
  run.ran = true;
  run.ok = true;
  run.dryRun = state().mode.dryRun;
  UI_SetBusy(true);
  JOB_Log(QStringLiteral("DATASET IMPORT..."));
  logOptions(options);
  if (SYS_Facts().Devl)
    TXT_WriteFile(SYS_Facts().TempFolder + QStringLiteral("_dataSetDecoded_.txt"), lines,
                  TTextEncoding::Utf16LE);
  QStringList rows = lines;
  // Rows are named by their line in the file, as an editor counts them.
  int firstLine = 1;
  if (rows.size() >= 2 && rows.first().contains(DS_ListTitle)) {
    rows.remove(0, 2);
    firstLine = 3;
  }
  importRows(rows, firstLine, options, run);
  LOG_Write(QStringLiteral("RESULT=") + (run.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
  if (!run.ok) {
    SND_Play(defaultBeep);
    JOB_Log(QStringLiteral("import was not fully successful"));
    JOB_Log(QStringLiteral("ERROR(%1)=<%2>").arg(run.code).arg(run.message));
  }
  logResult(run);
  state().last = run;
  SND_Result(run.ok);
  UI_SetBusy(false);
  return run.ok;
}

TDS_IMPORT_RESULT DS_ImportFile(const QString &fileName, const TDS_OPTIONS &options) {
  state().last = {};
  const bool accepted = state().importFile != nullptr && state().importFile(fileName, false, options);
  TDS_IMPORT_RESULT run = state().last;
  if (!run.ran) {
    run.code = IMP_NOT_IMPORTED;
    if (!accepted) {
      const QString why = state().refusal != nullptr ? state().refusal() : QString();
      run.message = QStringLiteral("file not accepted") +
                    (why.isEmpty() ? QString() : QStringLiteral(", ") + why) +
                    QStringLiteral(", nothing imported");
    } else if (LINK_DeviceMonitor().state == LINK_Present) {
      run.message = QStringLiteral("not a parameter list, nothing imported");
    } else {
      run.message = QStringLiteral("no instrument present, nothing imported");
    }
    JOB_Log(QStringLiteral("ERROR(%1)=<%2>").arg(run.code).arg(run.message));
    JOB_Log(QStringLiteral("result:FAIL"));
    SND_Result(false);
  }
  return run;
}

bool DS_ChooseAndImport(const TDS_OPTIONS &options) {
  if (!UI_RequestAbort())
    return false;
  const QString folder = DS_DatasetFolder();
  QString file;
  if (!SHELL().selectFile(FIL_FolderUsable(folder) ? folder : SYS_Facts().WorkFolder,
                          QStringLiteral("TMV480Z param files"), QStringLiteral("TMV480Z_PRM_*.txt"), file))
    return false;
  return DS_ImportFile(file, options).ok;
}
