// korvanite-cli import FILE (--settings | --curve) [--port NAME] [--dry-run]
// [--skip-bad-rows] [--no-backup]: the Dataset menu's two imports; a dry run
// lists what would be written.
#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_output.h"
#include "cli/cli_shell.h"
#include "cli/dataset_command_line.h"
#include "cli/dataset_commands.h"
#include "dataset/dataset_import.h"
#include "foundation/job.h"

int CLI_Import(const QStringList &args, QTextStream &out, QTextStream &err) {
  TDatasetCommandLine line;
  const QCommandLineOption settings(QStringLiteral("settings"));
  const QCommandLineOption curve(QStringLiteral("curve"));
  const QCommandLineOption dryRun(QStringLiteral("dry-run"));
  const QCommandLineOption skipBadRows(QStringLiteral("skip-bad-rows"));
  const QCommandLineOption noBackup(QStringLiteral("no-backup"));
  line.parser.addOptions({settings, curve, dryRun, skipBadRows, noBackup});
  const QString usage = QStringLiteral(
      "import FILE (--settings | --curve) [--port NAME] [--dry-run] [--skip-bad-rows] [--no-backup]");
  if (!CLI_ParseDatasetArgs(line, QStringLiteral("import"), args, 1, usage, err))
    return CLI_Usage;
  if (line.parser.isSet(settings) == line.parser.isSet(curve)) {
    err << "give one of --settings and --curve\nusage: korvanite-cli " << usage << Qt::endl;
    return CLI_Usage;
  }
  TCliShell shell(out, err);
  shell.job = TStopJob::Import;
  if (!CLI_ConnectInstrument(line.parser.value(line.port), err))
    return CLI_Finish(false, out);
  if (JOB_StopAsked()) {
    CLI_Disconnect();
    return CLI_EndResult(out, false, JOB_E_STOPPED,
                         QStringLiteral("STOPPED BY USER before the first write, nothing written"));
  }
  TDS_IMPORT_MODE mode;
  mode.dryRun = line.parser.isSet(dryRun);
  mode.skipBadRows = line.parser.isSet(skipBadRows);
  mode.backup = !line.parser.isSet(noBackup);
  DS_SetImportMode(mode);
  const TDS_IMPORT_RESULT result =
      DS_ImportFile(line.parser.positionalArguments().constFirst(),
                    line.parser.isSet(curve) ? DS_CurveOptions() : DS_SettingsOptions());
  CLI_Disconnect();
  // A dry run writes nothing: its counts are what an import would write.
  out << (result.dryRun ? "would_import=" : "imported=") << result.imported << '\n'
      << "changed=" << result.changed << '\n'
      << "skipped=" << result.skipped << '\n'
      << "refused=" << result.refused << '\n'
      << "held_back=" << result.heldBack << '\n'
      << "failed=" << result.failed << '\n';
  if (!result.backupPath.isEmpty())
    out << "backup=" << result.backupPath << '\n';
  const int status = CLI_Finish(result.ok, out);
  if (!result.ok)
    out << "code=" << result.code << '\n' << "message=" << result.message << Qt::endl;
  return status;
}
