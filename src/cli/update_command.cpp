// korvanite-cli update: the update button's job on the same core, with a
// headless shell.
#include "cli/update_command.h"

#include "cli/cli_command.h"
#include "cli/cli_shell.h"
#include "cli/firmware_run.h"
#include "cli/update_all.h"
#include "firmware/firmware_backup.h"
#include "firmware/update_firmware.h"
#include "firmware/update_progress_text.h"
#include "foundation/job.h"
#include "foundation/tick.h"

int CLI_Update(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const TFirmwareRunArgs common;
  const QCommandLineOption noLive(QStringLiteral("no-live"));
  const QCommandLineOption requireVerified(QStringLiteral("require-verified"));
  const QCommandLineOption expectVersion(QStringLiteral("expect-version"), QString(),
                                         QStringLiteral("VERSION"));
  const QCommandLineOption noDowngrade(QStringLiteral("no-downgrade"));
  const QCommandLineOption dryRun(QStringLiteral("dry-run"));
  const QCommandLineOption all(QStringLiteral("all"));
  const QCommandLineOption backup(QStringLiteral("backup"));
  common.addTo(parser);
  parser.addOptions({noLive, requireVerified, expectVersion, noDowngrade, dryRun, all, backup});
  if (!parser.parse(QStringList{QStringLiteral("update")} + args) ||
      !parser.positionalArguments().isEmpty()) {
    err << (parser.errorText().isEmpty() ? QStringLiteral("update takes no arguments besides its options")
                                         : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }
  if (parser.isSet(all) || parser.values(common.port).size() > 1)
    return CLI_UpdateAll(args, parser.isSet(all) ? QStringList{} : parser.values(common.port), out, err);

  TRunReport report;
  report.command = QStringLiteral("update");
  int status = CLI_Failure;
  if (!CLI_StartFirmwareRun(parser, common, report, out, err, status))
    return status;
  TCliShell shell(out, err);
  shell.job = TStopJob::Update;
  // A stop asked while connecting reaches the run before its first step.
  JOB_StopAsked();
  TUpdateOptions options = UPD_ReadOptions();
  options.live = options.live && !parser.isSet(noLive);
  options.useExecutive = options.useExecutive && !parser.isSet(common.noExecutive);
  options.debug = options.debug || parser.isSet(common.debug);
  options.requireVerified = options.requireVerified || parser.isSet(requireVerified);
  options.expectVersion = parser.value(expectVersion);
  options.noDowngrade = parser.isSet(noDowngrade);
  options.dryRun = parser.isSet(dryRun);
  if (parser.isSet(backup))
    options.backup = UPD_BACKUP_REQUIRED;
  const uint32_t t0 = SYS_GetTick();
  const TUPD_RESULT result = updateFirmware(options, &shell.update);
  if (!result.dryRun)
    err << UPD_RunSummary(shell.update.progress, SYS_GetTick() - t0) << Qt::endl;

  FW_RecordUpdate(result, shell.update.progress, report);
  QStringList extra;
  if (!result.backupFile.isEmpty())
    extra << QStringLiteral("backup=") + result.backupFile;
  if (result.dryRun)
    extra << QStringLiteral("dry_run=yes") << QStringLiteral("rows=%1").arg(result.plannedRows)
          << QStringLiteral("estimate_s=%1").arg(result.estimateSeconds);
  return CLI_EndFirmwareRun(parser, common, report, extra, out, err);
}
