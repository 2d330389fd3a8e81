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

void fail(TDS_EXPORT_RESULT &result, int code, const QString &text) {
  result.code = code;
  result.message = text;
  result.objects = 0;
}

// A stop leaves no file: a list cut short would read as the whole set.
void failStopped(TDS_EXPORT_RESULT &result, int read) {
  fail(result, JOB_E_STOPPED,
       result.read == 0
           ? QStringLiteral("STOPPED BY USER before the first parameter was read, no file written")
           : QStringLiteral("STOPPED BY USER after %1 of %2 parameters read, no file written")
                 .arg(read)
                 .arg(result.read));
}

// Reads the list; the first error stops the run.
QStringList readList(const TDS_OPTIONS &options, TDS_EXPORT_RESULT &result) {
  if (JOB_StopAsked()) {
    failStopped(result, 0);
    return {};
  }
  QStringList lines{DS_TitleLine(PRM_ReadValue(serialNumberCode))};
  if (DEV().lastResult != DEV_OK) {
    fail(result, EXP_NO_ANSWER, QStringLiteral("instrument did not answer"));
    return {};
  }
  lines.append(DS_HeaderLine());
  const int count = PRM_Count();
  if (DEV().lastResult != DEV_OK) {
    fail(result, EXP_NO_ANSWER, QStringLiteral("instrument did not answer"));
    return {};
  }
  if (count == 0) {
    fail(result, EXP_NO_PARAMETERS, QStringLiteral("instrument holds no parameters"));
    return {};
  }
  result.read = count;
  // The progress counts the parameters read, as read= does.
  PRG_Begin(QStringLiteral("SAVE"), 0, count);
  int endedAt = 0;
  const TDS_ReadEnd end = DS_ReadDescriptors(
      count,
      [&](int, const TPRM_DATA &d) {
        if (!DS_Filter(d, options))
          return;
        lines.append(DS_Row(d));
        ++result.objects;
      },
      &endedAt);
  if (end == TDS_ReadEnd::Complete)
    PRG_End();
  else
    PRG_EndEarly();
  if (end == TDS_ReadEnd::Stopped) {
    failStopped(result, endedAt);
    return {};
  }
  if (end == TDS_ReadEnd::Unanswered) {
    fail(result, EXP_DESCRIPTORS,
         QStringLiteral("no answer to the descriptor request at index %1").arg(endedAt));
    return {};
  }
  return lines;
}

QString leftOutReason(const TDS_OPTIONS &o) {
  return o.sysData && o.calData && o.curveData && o.setupData
             ? QStringLiteral("ID codes outside 1..9999")
             : QStringLiteral("ID codes outside 1..9999 or classes not chosen");
}

// An export that failed did not finish: its error comes first, and no line
// says it finished.
void finish(const TDS_EXPORT_RESULT &result, const TDS_OPTIONS &options) {
  if (result.code != 0) {
    JOB_Log(QStringLiteral("ERROR(%1)=<%2>").arg(result.code).arg(result.message));
  } else {
    JOB_Log(QStringLiteral("...DATASET EXPORT FINISHED"));
    if (result.objects > 0)
      JOB_Log(QStringLiteral("objects exported: %1").arg(result.objects));
    if (result.read > result.objects)
      JOB_Log(QStringLiteral("objects left out: %1 of %2 read (%3)")
                  .arg(result.read - result.objects)
                  .arg(result.read)
                  .arg(leftOutReason(options)));
    const QFileInfo file(result.path);
    JOB_Log(QStringLiteral("path=\"") + file.absolutePath() + QStringLiteral("/\""));
    JOB_Log(QStringLiteral("file=\"") + file.fileName() + u'"');
  }
  JOB_Log(QStringLiteral("result:") + (result.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
  SND_Result(result.ok);
  UI_SetBusy(false);
}
} // namespace

TDS_EXPORT_RESULT DS_SaveList(const TDS_OPTIONS &options, const QString &folder) {
  const QString path = DS_ExportFileName(folder);
  TDS_EXPORT_RESULT result;
  QStringList lines = readList(options, result);
  if (result.code != 0)
    return result;
  // The last request's answer came with a stop: the next safe point is
  // before the file.
  if (JOB_StopAsked()) {
    failStopped(result, result.read);
    return result;
  }
  if (options.sealed)
    DS_ProtectList(lines);
  if (!TXT_WriteFile(path, lines, TTextEncoding::Ansi)) {
    fail(result, EXP_WRITE, QStringLiteral("cannot write <%1>").arg(path));
    return result;
  }
  LOG_Write(QStringLiteral("Parameters saved to <") + path + u'>');
  result.path = path;
  result.ok = true;
  return result;
}

TDS_EXPORT_RESULT DS_ExportTo(const TDS_OPTIONS &options, const QString &folder) {
  if (!UI_RequestAbort())
    return {};
  UI_SetBusy(true);
  JOB_Log(QStringLiteral("DATASET EXPORT..."));
  const TDS_EXPORT_RESULT result = DS_SaveList(options, folder.isEmpty() ? DS_DatasetFolder() : folder);
  if (result.ok)
    SHELL().rememberFile(result.path);
  finish(result, options);
  return result;
}

bool DS_Export(const TDS_OPTIONS &options) { return DS_ExportTo(options, {}).ok; }
