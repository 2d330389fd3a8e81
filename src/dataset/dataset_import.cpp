#include "dataset/dataset_import.h"

#include "dataset/dataset_classes.h"
#include "dataset/dataset_file.h"
#include "dataset/parameter_list.h"
#include "device/link_supervisor.h"
#include "device/parameter_access.h"
#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/strings.h"
#include "foundation/textfile.h"

namespace {
constexpr int liveFlag = 0x1000;
// An index that names no sound: the system's default beep.
constexpr int defaultBeep = 127;

enum TImportError : int {
  IMP_NOT_IMPORTED = 511,
  IMP_INCOMPLETE = 512,
};

struct TImportState {
  TDS_FileImport importFile = nullptr;
  TDS_ImportRefusal refusal = nullptr;
  bool dryRun = false;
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

QString lineTag(int k) { return QStringLiteral(" LINE(%1)").arg(k); }

// A dry run shows every row: what it would change and why a row is skipped.
void dryRunSkip(int32_t id, const QString &name, const char *why) {
  if (state().dryRun)
    JOB_Log(QStringLiteral("skipped   PRM %1 \"%2\": %3").arg(id).arg(name, QLatin1String(why)));
}

// One data row; k counts rows from 1.
void importRow(const QString &row, int k, const TDS_OPTIONS &options, TDS_IMPORT_RESULT &run) {
  const auto [id, value, name] = DS_ReadRow(row);

  if (id < 1000 || id > 9999) {
    if (id != 0)
      LOG_Write(lineTag(k) + QStringLiteral(" id code #%1 is out of range").arg(id));
    dryRunSkip(id, name, "code out of range");
    ++run.skipped;
    run.ok = false;
    return;
  }
  const TPRM_DATA d = PRM_ReadByCode(id);
  if (d.cod != id) {
    LOG_Write(lineTag(k) + QStringLiteral(" PRM %1 %2 unsupported data skipped").arg(id).arg(name));
    dryRunSkip(id, name, "not in the instrument");
    ++run.skipped;
    run.ok = false;
    return;
  }
  if ((d.flg & liveFlag) != 0) {
    dryRunSkip(id, d.nam[0], "read-only (a live value)");
    return;
  }
  if (!DS_Filter(d, options)) {
    LOG_Write(lineTag(k) + QStringLiteral(" PRM %1 skipped").arg(id));
    dryRunSkip(id, d.nam[0], "class filtered out");
    ++run.skipped;
    return;
  }
  if (state().dryRun) {
    JOB_Log((d.val == value ? QStringLiteral("unchanged PRM %1 \"%2\": %3 -> %4")
                            : QStringLiteral("changed   PRM %1 \"%2\": %3 -> %4"))
                .arg(id)
                .arg(d.nam[0])
                .arg(d.val)
                .arg(value));
    ++run.imported;
    return;
  }
  if (PRM_WriteValue(id, value, false)) {
    ++run.imported;
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("pimp:%1").arg(id, 4, 10, QLatin1Char('0')));
  } else {
    LOG_Write(lineTag(k) + QStringLiteral(" PRM %1 import trouble").arg(id));
    ++run.skipped;
    run.ok = false;
  }
}

void logResult(const TDS_IMPORT_RESULT &run) {
  JOB_Log(QStringLiteral("...DATASET IMPORT FINISHED"));
  if (run.imported > 0)
    JOB_Log((run.dryRun ? QStringLiteral("objects that would be imported: %1")
                        : QStringLiteral("objects imported: %1"))
                .arg(run.imported));
  if (run.skipped > 0)
    JOB_Log(QStringLiteral("objects skipped: %1").arg(run.skipped));
  JOB_Log(QStringLiteral("result:") + (run.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
}
} // namespace

void DS_Initialize(TDS_FileImport importFile, TDS_ImportRefusal refusal) {
  state().importFile = importFile;
  state().refusal = refusal;
}

void DS_ResetForTests() { state() = TImportState{}; }

void DS_SetDryRun(bool on) { state().dryRun = on; }

TDS_OPTIONS DS_CurveOptions() { return {false, false, true, false, true}; }
TDS_OPTIONS DS_SettingsOptions() { return {false, false, false, true, true}; }

bool DS_Import(const QStringList &lines, const TDS_OPTIONS &options) {
  TDS_IMPORT_RESULT run;
  run.ran = true;
  run.ok = true;
  run.dryRun = state().dryRun;
  UI_SetBusy(true);
  JOB_Log(QStringLiteral("DATASET IMPORT..."));
  logOptions(options);
  if (SYS_Facts().Devl)
    TXT_WriteFile(SYS_Facts().TempFolder + QStringLiteral("_dataSetDecoded_.txt"), lines,
                  TTextEncoding::Utf16LE);
  QStringList rows = lines;
  if (rows.size() >= 2 && rows.first().contains(DS_ListTitle))
    rows.remove(0, 2);
  PRG_Begin(QStringLiteral("LOAD"), 0, int(rows.size()) - 1);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    PRG_Step(int(i));
    importRow(rows[i], int(i + 1), options, run);
  }
  PRG_End();
  if (!state().dryRun)
    PRM_EndImport();
  LOG_Write(QStringLiteral("RESULT=") + (run.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
  if (!run.ok) {
    SND_Play(defaultBeep);
    JOB_Log(QStringLiteral("import was not fully successful"));
    run.code = IMP_INCOMPLETE;
    run.message = QStringLiteral("import was not fully successful");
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
