#include "cli/dataset_command_line.h"

#include "cli/cli_command.h"

bool CLI_ParseDatasetArgs(TDatasetCommandLine &line, const QString &command, const QStringList &args,
                          int positionals, const QString &usage, QTextStream &err) {
  line.parser.addOption(line.port);
  if (!line.parser.parse(QStringList{command} + args)) {
    err << line.parser.errorText() << '\n' << "usage: korvanite-cli " << usage << Qt::endl;
    return false;
  }
  if (line.parser.positionalArguments().size() != positionals) {
    err << "usage: korvanite-cli " << usage << Qt::endl;
    return false;
  }
  return true;
}

int CLI_Finish(bool ok, QTextStream &out) {
  out << "result=" << (ok ? "OK" : "FAIL") << Qt::endl;
  return ok ? CLI_Success : CLI_Failure;
}
