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
#include <QFileInfo>

namespace {
// read= counts the parameters read (as params' objects= and the progress
// do); objects= the rows of the list; left_out= those with no place in it.
int closing(QTextStream &out, const TDS_EXPORT_RESULT &result) {
  out << "output=" << result.path << '\n'
      << "objects=" << result.objects << '\n'
      << "read=" << result.read << '\n'
      << "left_out=" << (result.ok ? result.read - result.objects : 0) << '\n';
  return CLI_EndResult(out, result.ok, result.code, result.message);
}
} // namespace

int CLI_Export(const QStringList &args, QTextStream &out, QTextStream &err) {
  TDatasetCommandLine line;
  const QCommandLineOption plain(QStringLiteral("plain"));
  const QCommandLineOption folder(QStringLiteral("out"), QString(), QStringLiteral("FOLDER"));
  line.parser.addOptions({plain, folder});
  if (!CLI_ParseDatasetArgs(line, QStringLiteral("export"), args, 0,
                            QStringLiteral("export [--port NAME] [--plain] [--out FOLDER]"), err))
    return CLI_Usage;
  TDS_EXPORT_RESULT result;
  // A folder named on the command line is used as it is, never made: a
  // typing error would hide the list in a new folder.
  const QString target =
      line.parser.isSet(folder) ? QDir(line.parser.value(folder)).absolutePath() : QString();
  if (!target.isEmpty() && !QFileInfo(target).isDir()) {
    result.code = CLI_E_OUTPUT_FILE;
    result.message = QFileInfo::exists(target)
                         ? QStringLiteral("\"%1\" is not a folder, nothing read").arg(target)
                         : QStringLiteral("no folder \"%1\", nothing read").arg(target);
    err << result.message << Qt::endl;
    return closing(out, result);
  }
  TCliShell shell(out, err);
  shell.job = TStopJob::Export;
  const TCliLink link = CLI_ConnectInstrument(line.parser.value(line.port), err);
  if (!link.open || !link.answering) {
    CLI_Disconnect();
    result.code = link.code;
    result.message = link.message;
    return closing(out, result);
  }
  const TDS_OPTIONS options{true, true, true, true, !line.parser.isSet(plain)};
  result = DS_ExportTo(options, target);
  CLI_Disconnect();
  return closing(out, result);
}
