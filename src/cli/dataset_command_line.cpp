#include "cli/dataset_command_line.h"

#include "cli/cli_command.h"

bool CLI_ParseDatasetArgs(TDatasetCommandLine &line, const QString &command, const QStringList &args,
                          int positionals, const QString &usage, QTextStream &err) {
  line.parser.addOption(line.port);
  if (!line.parser.parse(QStringList{command} + args)) {
    err << line.parser.errorText() << '\n' << "usage: korvanite-cli " << usage << Qt::endl;
    return false;
  }
  const qsizetype given = line.parser.positionalArguments().size();
  if (given != positionals) {
    err << (positionals == 0      ? QStringLiteral("%1 takes no arguments besides its options").arg(command)
            : given < positionals ? QStringLiteral("%1 needs a FILE").arg(command)
                                  : QStringLiteral("%1 takes one FILE").arg(command))
        << '\n'
        << "usage: korvanite-cli " << usage << Qt::endl;
    return false;
  }
  return true;
}
