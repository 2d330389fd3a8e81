// korvanite-cli: the tool's services without a window.
#include "cli/cli_command.h"
#include "cli/identify_command.h"
#include "core/core_start.h"

#include <QCoreApplication>

namespace {

const TCliCommand commands[] = {
    {"hex", "hex FILE [--bin OUT]",
     "Load an Intel HEX file as the firmware update does; print result, message, bytes, "
     "low and high address. --bin writes the loaded range (0xFF in gaps) to OUT.",
     CLI_Hex},
    {"identify", "identify [--port NAME]",
     "Enter ICSP on the instrument's adapter (default: the one described \"TMV-480Z\"), identify the "
     "PIC24 and print part, family, executive and version; then restart the instrument and release the pins.",
     CLI_Identify},
};

void printUsage(QTextStream &stream) {
  stream << "usage: korvanite-cli COMMAND [ARGS]\n"
         << "       korvanite-cli --help\n\ncommands:\n";
  for (const TCliCommand &command : commands)
    stream << "  " << command.synopsis << "\n      " << command.summary << '\n';
  stream << "\nexit status: " << CLI_Success << " success, " << CLI_Failure << " failure, " << CLI_Usage
         << " usage error" << Qt::endl;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = QCoreApplication::arguments().mid(1);

  if (args.isEmpty()) {
    printUsage(err);
    return CLI_Usage;
  }
  const QString name = args.takeFirst();
  if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
    printUsage(out);
    return CLI_Success;
  }
  for (const TCliCommand &command : commands) {
    if (name != QLatin1String(command.name))
      continue;
    CORE_Start(TCoreFrontEnd::CommandLine);
    return command.run(args, out, err);
  }

  err << "unknown command \"" << name << "\"\n";
  printUsage(err);
  return CLI_Usage;
}
