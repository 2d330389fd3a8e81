// korvanite-cli: the tool's services without a window.
#include "cli/cli_command.h"
#include "cli/dataset_commands.h"
#include "cli/doctor_command.h"
#include "cli/identify_command.h"
#include "cli/ports_command.h"
#include "cli/update_command.h"
#include "cli/version_command.h"
#include "core/core_start.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

const TCliCommand commands[] = {
    {"hex", "hex FILE [--bin OUT]",
     "Load an Intel HEX file as the firmware update does; print result, message, bytes, "
     "low and high address. --bin writes the loaded range (0xFF in gaps) to OUT.",
     CLI_Hex},
    {"dict", "dict list | dict check FILE | dict text ID [--lang NAME]",
     "Dictionaries as the window finds them (Dict beside the tool, or in the per-user folder when the tool's "
     "folder is not writable, then the built-in ones). list: each usable one and the one the locale selects "
     "(*); check: header, checksum, entries and the IDs of the built-in English dictionary that FILE lacks; "
     "text: the text of hex ID in the selected dictionary, or in the one --lang names.",
     CLI_Dict},
    {"identify", "identify [--port NAME]",
     "Enter ICSP on the instrument's adapter (default: the one described \"TMV-480Z\"), identify the "
     "PIC24 and print part, family, executive and version; then restart the instrument and release the pins.",
     CLI_Identify},
    {"ports", "ports",
     "List every candidate port as the tool's discovery sees it (FTDI devices of every backend, system "
     "serial "
     "ports, virtual adapters) with serial, description, backend, whether this user can open it and why not, "
     "and the latency timer when it can be read. Ports that another program holds are not opened.",
     CLI_Ports},
    {"doctor", "doctor [--measure [--port NAME]]",
     "Check what a first start needs (udev rule, adapter group, adapters that cannot be opened, D2XX "
     "library, "
     "audio output, settings, log and Dataset folders, configured port, latency timer) and give a one-line "
     "fix for each "
     "problem. Exits 0 when nothing blocks using the tool. --measure times 1,000 CBUS changes and 100 pin "
     "reads on the instrument's adapter (reset stays released, only the LED line moves), prints the time per "
     "transfer and how long RECOVERY, PRIME and the image check would take on it, then result= and on "
     "failure code= and message=.",
     CLI_Doctor},
    {"update", "update [--firmware FILE] [--port NAME] [--no-live] [--no-executive] [--debug]",
     "Write the firmware into the instrument as the update button does: live through its flash service, else "
     "in "
     "circuit (PRIME or RECOVERY), then the application through the boot loader. --firmware takes a HEX file "
     "or "
     "its wrapped and sealed form (default: the embedded firmware); --port a listed name or an adapter's "
     "serial "
     "number; --no-live, --no-executive and --debug set [Flash] Experimental=0, UseExecutive=0 and Debug=1 "
     "for "
     "this run. Prints the job's lines, then mode=, result= and on failure code= and message=.",
     CLI_Update},
    {"params", "params [--port NAME] [--tsv] [--summary]",
     "Read every parameter of the instrument and print it as a table on stdout: index, code, flags, value, "
     "value text, name, unit; CSV (RFC 4180 quoting) or tab-separated with --tsv. objects= and result= go "
     "to stderr, or after the table with --summary.",
     CLI_Params},
    {"export", "export [--port NAME] [--plain] [--out FOLDER]",
     "Export the instrument's parameters to a parameter list file (sealed unless --plain) in FOLDER "
     "(default: the Dataset folder beside the tool, or in the documents folder for an installed tool); print "
     "output, objects and result.",
     CLI_Export},
    {"import", "import FILE (--settings | --curve) [--port NAME] [--dry-run]",
     "Write the setup data or the sensor curve of a parameter list file into the instrument; --dry-run "
     "writes nothing and lists each row as changed or unchanged with old and new value, or skipped with "
     "its reason. Print imported, skipped and result; on failure code and message say why.",
     CLI_Import},
    {"log", "log [--list | --last N | --follow]",
     "Print protocol logs as UTF-8 text: the window's and each update's log is kept at its end in "
     "~/.local/state/Korvanite/logs (XDG_STATE_HOME), the newest 50 runs and any of the last 30 days. "
     "Without an option the newest log; --list: every log, kept or still in the temporary folder, with its "
     "size in bytes, oldest first; --last N: the newest N logs; --follow: the window's running log as it "
     "grows, until Ctrl-C.",
     CLI_Log, true},
};

const TCliCommand *findCommand(const QString &name) {
  for (const TCliCommand &command : commands)
    if (name == QLatin1String(command.name))
      return &command;
  return nullptr;
}

bool isHelpOption(const QString &arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); }

void printCommandHelp(const TCliCommand &command, QTextStream &stream) {
  stream << "usage: korvanite-cli " << command.synopsis << "\n\n" << command.summary << Qt::endl;
}

void printUsage(QTextStream &stream) {
  stream << "usage: korvanite-cli COMMAND [ARGS]\n"
         << "       korvanite-cli help [COMMAND]\n"
         << "       korvanite-cli --version [--verbose] | --help\n\n"
         << "Every command takes --help.\n\ncommands:\n";
  for (const TCliCommand &command : commands)
    stream << "  " << command.synopsis << "\n      " << command.summary << '\n';
  stream << "\nexit status: " << CLI_Success << " success, " << CLI_Failure << " failure, " << CLI_Usage
         << " usage error" << Qt::endl;
}

// korvanite-cli help [COMMAND]
int runHelp(const QStringList &args, QTextStream &out, QTextStream &err) {
  if (args.isEmpty()) {
    printUsage(out);
    return CLI_Success;
  }
  const TCliCommand *command = args.size() == 1 ? findCommand(args.constFirst()) : nullptr;
  if (command == nullptr) {
    err << "help takes one of the commands\n";
    printUsage(err);
    return CLI_Usage;
  }
  printCommandHelp(*command, out);
  return CLI_Success;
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
  if (isHelpOption(name)) {
    printUsage(out);
    return CLI_Success;
  }
  const auto isVersion = [](const QString &arg) {
    return arg == QLatin1String("--version") || arg == QLatin1String("-V");
  };
  const auto isVerbose = [](const QString &arg) {
    return arg == QLatin1String("--verbose") || arg == QLatin1String("-v");
  };
  if (isVersion(name) || (isVerbose(name) && args.size() == 1 && isVersion(args.constFirst()))) {
    const bool verbose = isVerbose(name) || (args.size() == 1 && isVerbose(args.constFirst()));
    if (args.size() > (verbose ? 1 : 0)) {
      err << "--version takes only --verbose" << Qt::endl;
      return CLI_Usage;
    }
    return CLI_Version(out, verbose);
  }
  if (name == QLatin1String("help"))
    return runHelp(args, out, err);
  if (const TCliCommand *command = findCommand(name)) {
    if (std::any_of(args.cbegin(), args.cend(), isHelpOption)) {
      printCommandHelp(*command, out);
      return CLI_Success;
    }
    if (!command->withoutCore)
      CORE_Start(TCoreFrontEnd::CommandLine);
    return command->run(args, out, err);
  }

  err << "korvanite-cli: unknown command \"" << name << "\"; see korvanite-cli --help" << Qt::endl;
  return CLI_Usage;
}
