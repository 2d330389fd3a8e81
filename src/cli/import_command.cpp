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

namespace {
// The row counts: rows= is imported (or would_import) + skipped + refused +
// held_back; changed= and failed= count rows among the imported, warned=
// those whose value text was not the number's.
int closing(QTextStream &out, const TDS_IMPORT_RESULT &result) {
  out << "rows=" << result.rows << '\n'
      << (result.dryRun ? "would_import=" : "imported=") << result.imported << '\n'
      << "skipped=" << result.skipped << '\n'
      << "refused=" << result.refused << '\n'
      << "held_back=" << result.heldBack << '\n'
      << "changed=" << result.changed << '\n'
      << "failed=" << result.failed << '\n'
      << "warned=" << result.warned << '\n';
  if (!result.backupPath.isEmpty())
    out << "backup=" << result.backupPath << '\n';
  return CLI_EndResult(out, result.ok, result.code, result.message);
}
} // namespace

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
  TDS_IMPORT_RESULT result;
  result.dryRun = line.parser.isSet(dryRun);
  TCliShell shell(out, err);
  shell.job = TStopJob::Import;
  const TCliLink link = CLI_ConnectInstrument(line.parser.value(line.port), err);
  if (!link.open || !link.answering) {
    CLI_Disconnect();
    result.code = link.code;
    result.message = link.message;
    return closing(out, result);
  }
  if (JOB_StopAsked()) {
    CLI_Disconnect();
    result.code = JOB_E_STOPPED;
    result.message = QStringLiteral("STOPPED BY USER before the first write, nothing written");
    return closing(out, result);
  }
  TDS_IMPORT_MODE mode;
  mode.dryRun = line.parser.isSet(dryRun);
  mode.skipBadRows = line.parser.isSet(skipBadRows);
  mode.backup = !line.parser.isSet(noBackup);
  DS_SetImportMode(mode);
  result = DS_ImportFile(line.parser.positionalArguments().constFirst(),
                         line.parser.isSet(curve) ? DS_CurveOptions() : DS_SettingsOptions());
  result.dryRun = mode.dryRun;
  CLI_Disconnect();
  if (!result.ok)
    err << result.message << Qt::endl;
  return closing(out, result);
}
