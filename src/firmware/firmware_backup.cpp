/*
 * Reads the instrument in a run of its own and saves the text under a name made of version, serial
 * and time. What a missing copy means is settled by the plan's backup option: the update fails or
 * goes on with a log line. A stop during the read fails the update under either setting that asks
 * for a copy.
 */
#include "firmware/firmware_backup.h"

#include "firmware/firmware_read.h"
#include "firmware/firmware_read_codes.h"
#include "firmware/update_plan.h"
#include "firmware/update_run.h"
#include "foundation/job.h"
#include "foundation/log_keep.h"
#include "foundation/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Characters outside letters, digits, dot and hyphen become underscores, so "V3.1/b" gives
// "V3.1_b" and cannot add a folder to the path.
QString namePart(const QString &text) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9.-]"));
  return text.isEmpty() ? QStringLiteral("unknown") : QString(text).replace(unsafe, QStringLiteral("_"));
}

QString backupName(const TREAD_RESULT &read) {
  // The version found in the text read comes first; the instrument's own answer serves when the
  // text has none.
  const QString version = read.info.version.isEmpty() ? read.deviceVersion : read.info.version;
  return QStringLiteral("TMV480Z_FIRMWARE_%1_%2_%3.txt")
      .arg(namePart(version), namePart(read.deviceSerial),
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}

// The file written, or empty with why.
QString writeCopy(const TREAD_RESULT &read, QString &why) {
  const QString folder = FW_BackupFolder();
  const QString path = folder + backupName(read);
  if (QDir().mkpath(folder) && TXT_WriteFile(path, read.lines, TTextEncoding::Ansi))
    return path;
  why = QStringLiteral("\"%1\" cannot be written").arg(path);
  return {};
}
} // namespace

QString FW_BackupFolder() {
  // cleanPath drops a trailing slash, with which path() would return the log folder itself:
  // /a/log/ becomes /a/log, its parent is /a, the result /a/firmware/.
  return QFileInfo(QDir::cleanPath(LOG_KeepFolder())).path() + QStringLiteral("/firmware/");
}

QString FW_BackupBeforeUpdate(const TUpdatePlan &plan, TUpdateRun &run) {
  if (plan.options.backup == UPD_BACKUP_NONE || !run.ok())
    return {};
  JOB_Log(QStringLiteral("BACKUP of the firmware before the first erase"));
  // Its own run: a copy that cannot be made is not the update's error
  // unless it is required.
  TUpdateControl control;
  TUpdateRun backup(control, run.debug);
  TReadOptions options;
  options.allowTestImages = plan.options.allowTestImages;
  options.debug = plan.options.debug;
  TREAD_RESULT read;
  FW_ReadInstrument(options, backup, read);
  if (backup.code() == UPD_E_STOPPED) {
    run.fail(UPD_E_STOPPED, QStringLiteral("STOPPED BY USER during the backup; nothing erased"));
    return {};
  }
  QString why = backup.text();
  // Judged by the text, not by backup.ok(): FW_ReadInstrument empties it when the read fails but
  // keeps it when just the restart afterwards does, and that copy is still written.
  const QString path = read.lines.isEmpty() ? QString() : writeCopy(read, why);
  if (!path.isEmpty()) {
    JOB_Log(QStringLiteral("BACKUP=<%1>").arg(path));
    return path;
  }
  JOB_Log(QStringLiteral("BACKUP NOT MADE: ") + why);
  if (plan.options.backup == UPD_BACKUP_REQUIRED)
    run.fail(FW_E_NO_BACKUP, QStringLiteral("NO BACKUP, NOTHING ERASED: ") + why);
  else
    JOB_Log(QStringLiteral("the update goes on without a copy ([Flash] BackupBeforeUpdate=1)"));
  return {};
}
