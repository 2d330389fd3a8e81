#include "dataset/dataset_export.h"

#include "dataset/dataset_classes.h"
#include "dataset/dataset_file.h"
#include "dataset/parameter_list.h"
#include "device/frame_protocol.h"
#include "device/parameter_access.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/textfile.h"

#include <QFileInfo>

namespace {
constexpr int serialNumberCode = 1103;

enum TExportError : int {
  EXP_NO_ANSWER = 501,
  EXP_NO_PARAMETERS = 502,
  EXP_DESCRIPTORS = 503,
  EXP_WRITE = 504,
};

struct TExportRun {
  TDS_EXPORT_RESULT result;
  int error = 0;
  QString message;

  void fail(int code, const QString &text) {
    error = code;
    message = text;
    result.objects = 0;
  }
};

// Reads the list; the first error stops the run.
QStringList readList(const TDS_OPTIONS &options, TExportRun &run) {
  QStringList lines{DS_TitleLine(PRM_ReadValue(serialNumberCode))};
  if (DEV().lastResult != DEV_OK) {
    run.fail(EXP_NO_ANSWER, QStringLiteral("instrument did not answer"));
    return {};
  }
  lines.append(DS_HeaderLine());
  const int count = PRM_Count();
  if (DEV().lastResult != DEV_OK) {
    run.fail(EXP_NO_ANSWER, QStringLiteral("instrument did not answer"));
    return {};
  }
  if (count == 0) {
    run.fail(EXP_NO_PARAMETERS, QStringLiteral("instrument holds no parameters"));
    return {};
  }
  PRG_Begin(QStringLiteral("SAVE"), 0, count - 1);
  int failedAt = 0;
  const bool complete = DS_ReadDescriptors(
      count,
      [&](int, const TPRM_DATA &d) {
        if (!DS_Filter(d, options))
          return;
        lines.append(DS_Row(d));
        ++run.result.objects;
      },
      &failedAt);
  PRG_End();
  if (!complete) {
    run.fail(EXP_DESCRIPTORS,
             QStringLiteral("no answer to the descriptor request at index %1").arg(failedAt));
    return {};
  }
  return lines;
}

void finish(const TExportRun &run, const QString &path) {
  JOB_Log(QStringLiteral("...DATASET EXPORT FINISHED"));
  if (run.error != 0) {
    JOB_Log(QStringLiteral("ERROR(%1)=<%2>").arg(run.error).arg(run.message));
  } else {
    if (run.result.objects > 0)
      JOB_Log(QStringLiteral("objects exported: %1").arg(run.result.objects));
    const QFileInfo file(path);
    JOB_Log(QStringLiteral("path=\"") + file.absolutePath() + QStringLiteral("/\""));
    JOB_Log(QStringLiteral("file=\"") + file.fileName() + u'"');
  }
  JOB_Log(QStringLiteral("result:") + (run.error == 0 ? QStringLiteral("OK") : QStringLiteral("FAIL")));
  SND_Result(run.error == 0);
  UI_SetBusy(false);
}
} // namespace

TDS_EXPORT_RESULT DS_ExportTo(const TDS_OPTIONS &options, const QString &folder) {
  if (!UI_RequestAbort())
    return {};
  UI_SetBusy(true);
  JOB_Log(QStringLiteral("DATASET EXPORT..."));
  const QString path = DS_ExportFileName(folder.isEmpty() ? DS_DatasetFolder() : folder);
  TExportRun run;
  QStringList lines = readList(options, run);
  if (run.error == 0) {
    if (options.sealed)
      DS_ProtectList(lines);
    if (TXT_WriteFile(path, lines, TTextEncoding::Ansi)) {
      LOG_Write(QStringLiteral("Parameters saved to <") + path + u'>');
      SHELL().rememberFile(path);
      run.result.path = path;
      run.result.ok = true;
    } else {
      run.fail(EXP_WRITE, QStringLiteral("cannot write <%1>").arg(path));
    }
  }
  finish(run, path);
  return run.result;
}

bool DS_Export(const TDS_OPTIONS &options) { return DS_ExportTo(options, {}).ok; }
