// korvanite-cli export [--port NAME] [--plain] [--out FOLDER]: the Dataset
// menu's export, sealed unless --plain.
#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_output.h"
#include "cli/cli_shell.h"
#include "cli/dataset_command_line.h"
#include "cli/dataset_commands.h"
#include "dataset/dataset_export.h"

#include <QDir>

int CLI_Export(const QStringList &args, QTextStream &out, QTextStream &err) {
  TDatasetCommandLine line;
  const QCommandLineOption plain(QStringLiteral("plain"));
  const QCommandLineOption folder(QStringLiteral("out"), QString(), QStringLiteral("FOLDER"));
  line.parser.addOptions({plain, folder});
  if (!CLI_ParseDatasetArgs(line, QStringLiteral("export"), args, 0,
                            QStringLiteral("export [--port NAME] [--plain] [--out FOLDER]"), err))
    return CLI_Usage;
  TCliShell shell(out, err);
  shell.job = TStopJob::Export;
  if (!CLI_ConnectInstrument(line.parser.value(line.port), err))
    return CLI_Finish(false, out);
  const TDS_OPTIONS options{true, true, true, true, !line.parser.isSet(plain)};
  const QString target =
      line.parser.isSet(folder) ? QDir(line.parser.value(folder)).absolutePath() : QString();
  const TDS_EXPORT_RESULT result = DS_ExportTo(options, target);
  CLI_Disconnect();
  // read= agrees with params' objects=; the rest have no place in a list.
  out << "output=" << result.path << '\n'
      << "objects=" << result.objects << '\n'
      << "read=" << result.read << '\n'
      << "left_out=" << (result.ok ? result.read - result.objects : 0) << '\n';
  return CLI_EndResult(out, result.ok, result.code, result.message);
}
