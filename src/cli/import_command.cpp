// korvanite-cli import FILE (--settings | --curve) [--port NAME] [--dry-run]:
// the Dataset menu's two imports; a dry run lists what would be written.
#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_shell.h"
#include "cli/dataset_command_line.h"
#include "cli/dataset_commands.h"
#include "dataset/dataset_import.h"

int CLI_Import(const QStringList &args, QTextStream &out, QTextStream &err) {
  TDatasetCommandLine line;
  const QCommandLineOption settings(QStringLiteral("settings"));
  const QCommandLineOption curve(QStringLiteral("curve"));
  const QCommandLineOption dryRun(QStringLiteral("dry-run"));
  line.parser.addOptions({settings, curve, dryRun});
  const QString usage = QStringLiteral("import FILE (--settings | --curve) [--port NAME] [--dry-run]");
  if (!CLI_ParseDatasetArgs(line, QStringLiteral("import"), args, 1, usage, err))
    return CLI_Usage;
  if (line.parser.isSet(settings) == line.parser.isSet(curve)) {
    err << "give one of --settings and --curve\nusage: korvanite-cli " << usage << Qt::endl;
    return CLI_Usage;
  }
  TCliShell shell(out, err);
  if (!CLI_ConnectInstrument(line.parser.value(line.port), err))
    return CLI_Finish(false, out);
  DS_SetDryRun(line.parser.isSet(dryRun));
  const TDS_IMPORT_RESULT result =
      DS_ImportFile(line.parser.positionalArguments().constFirst(),
                    line.parser.isSet(curve) ? DS_CurveOptions() : DS_SettingsOptions());
  CLI_Disconnect();
  // A dry run writes nothing: its count is what an import would write.
  out << (result.dryRun ? "would_import=" : "imported=") << result.imported << '\n'
      << "skipped=" << result.skipped << '\n';
  const int status = CLI_Finish(result.ok, out);
  if (!result.ok)
    out << "code=" << result.code << '\n' << "message=" << result.message << Qt::endl;
  return status;
}
