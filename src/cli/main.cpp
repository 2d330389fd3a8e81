// korvanite-cli: the tool's services without a window.
#include "cli/cli_command.h"
#include "cli/cli_output.h"
#include "cli/cli_stop_signals.h"
#include "cli/dataset_commands.h"
#include "cli/doctor_command.h"
#include "cli/identify_command.h"
#include "cli/ports_command.h"
#include "cli/read_command.h"
#include "cli/run_log.h"
#include "cli/update_command.h"
#include "cli/verify_command.h"
#include "cli/version_command.h"
#include "core/core_start.h"
#include "seriallink/virtual_adapter_backend.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>

namespace {

const TCliCommand commands[] = {
    {"hex", "hex FILE [--bin OUT | --info]",
     "Load an Intel HEX file as the firmware update does; print result, message, bytes, "
     "low and high address. --bin writes the loaded range (0xFF in gaps) to OUT. --info says what a firmware "
     "file holds, without an instrument: version, SID and build date, rows with data and their ranges, the "
     "boot area, where the reset vector jumps, the configuration bytes, executive rows and the CRC of each "
     "range; then whether an update would write it (update=accepted and the CRCs it compares, or "
     "update=refused and result=FAIL with the update's code and message).",
     CLI_Hex},
    {"dict", "dict list | dict check FILE | dict text ID [--lang NAME]",
     "Dictionaries as the window finds them (Dict beside the tool, or in the per-user folder when the tool's "
     "folder is not writable, then the built-in ones). list: each usable one and the one the locale selects "
     "(*); check: header, checksum, entries and the IDs of the built-in English dictionary that FILE lacks; "
     "text: the text of hex ID in the selected dictionary, or in the one --lang names.",
     CLI_Dict, false, false, true},
    {"identify", "identify [--port NAME]",
     "Ask the running firmware for its version and serial number (none when it does not answer), then enter "
     "ICSP on the instrument's adapter (default: the one described \"TMV-480Z\"), identify the PIC24 and "
     "print part, family, executive=yes|no and its version; then restart the instrument and release the "
     "pins.",
     CLI_Identify, false, true},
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
    {"update",
     "update [--firmware FILE] [--port NAME]... [--all] [--report FILE] [--expect-version VERSION] "
     "[--no-downgrade] [--dry-run] [--no-live] [--no-executive] [--require-verified] [--backup] [--debug]",
     "Write the firmware into the instrument as the update button does: live through its flash service, else "
     "in circuit (PRIME or RECOVERY), then the application through the boot loader. --firmware takes a HEX "
     "file or its wrapped and sealed form (default: the embedded firmware); --port a listed name or an "
     "adapter's serial number; --no-live, --no-executive and --debug set [Flash] Experimental=0, "
     "UseExecutive=0 and Debug=1 for this run. --expect-version refuses an image of another version and "
     "--no-downgrade a DOWNGRADE, before anything is erased; --dry-run identifies, loads and checks the "
     "image "
     "and plan and says which mode would run, how many rows it would write and how long it would take "
     "(dry_run=, rows=, estimate_s=), writing nothing. --all updates every attached adapter at once (as does "
     "--port given more than once), one run each, and prints one line per adapter. --report writes the run's "
     "record as JSON (an array with --all); every run also appends it to updates.jsonl in the state folder. "
     "--require-verified fails a success the executive's CRC did not prove in full. --backup reads the "
     "instrument's firmware (as read does) into the state folder's firmware/ before the first erase and "
     "refuses to update without that copy (code 744); [Flash] BackupBeforeUpdate=1 makes the copy on every "
     "update when it can, =2 as --backup. Prints the job's "
     "lines, then mode=, verified=full|version|none, result= and on failure code= and message=.",
     CLI_Update, false, true},
    {"verify", "verify [--firmware FILE] [--port NAME] [--version-only] [--report FILE] [--no-executive]",
     "Compare the instrument with the image without writing: identity and running version over the link; "
     "where the pins reach the part, the programming executive's CRC over every row the image covers and the "
     "configuration bytes, narrowed down to the rows that differ. The instrument runs its application before "
     "and after. result=OK and verified=full only when proven equal in full; a difference fails with code "
     "731 and differing_rows=; an instrument compared by its version alone fails with 732 (verified=version) "
     "unless --version-only. --report as for update.",
     CLI_Verify, false, true},
    {"read", "read --out FILE [--port NAME] [--with-executive] [--load-executive] [--debug]",
     "Read the instrument's firmware into FILE, an Intel HEX firmware file that update --firmware takes: the "
     "part is held in circuit and read through its programming executive, erased pages are found by their "
     "CRC and left out, then every range of the file is checked against the part once more and the "
     "instrument restarted into its application. Program memory is never written; FILE is written whole or "
     "not at all (a stop writes none). --with-executive reads executive memory too (such a file is kept, "
     "an update refuses it); a part without an executive is refused with code 740 unless --load-executive, "
     "which writes the executive into executive memory first. Prints what was read and what the file holds "
     "(as hex --info), then result=.",
     CLI_Read, false, true},
    {"params", "params [--port NAME] [--tsv] [--summary]",
     "Read every parameter of the instrument and print it as a table on stdout: index, code, flags, value, "
     "value text, name, unit, minimum, maximum, decimals, read-only; CSV (RFC 4180 quoting) or tab-separated "
     "with --tsv. objects= and result= go "
     "to stderr, or after the table with --summary.",
     CLI_Params, false, true},
    {"export", "export [--port NAME] [--plain] [--out FOLDER]",
     "Export the instrument's parameters to a parameter list file (sealed unless --plain) in FOLDER "
     "(default: the Dataset folder beside the tool, or in the documents folder for an installed tool); print "
     "output, objects and result.",
     CLI_Export, false, true},
    {"import", "import FILE (--settings | --curve) [--port NAME] [--dry-run] [--skip-bad-rows] [--no-backup]",
     "Write the setup data or the sensor curve of a parameter list file into the instrument. Every row is "
     "checked first and listed as changed, unchanged, skipped, refused (with the value found and why), held "
     "back or failed (read back as another value); a list with a refused row writes nothing unless "
     "--skip-bad-rows. A sealed backup of the instrument's set goes to the Dataset folder first unless "
     "--no-backup; --dry-run writes nothing and says the same. Print the row counts, backup and result; on "
     "failure code and message say why.",
     CLI_Import, false, true},
    {"log", "log [--list | --last N | --follow]",
     "Print protocol logs as UTF-8 text: the window's log, and that of each command that speaks to an "
     "instrument (identify, update, verify, params, export, import), is kept at its end in "
     "~/.local/state/Korvanite/logs (XDG_STATE_HOME), the newest 50 runs and any of the last 30 days. "
     "Without an option the newest log; --list: every log, kept or still in the temporary folder, with its "
     "size in bytes, by start, oldest first; --last N: the newest N logs; --follow: the window's running log "
     "as it "
     "grows, until Ctrl-C.",
     CLI_Log, true, false, true},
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
         << "Every command takes --help and ends with its result lines (result=OK|FAIL, on failure code= "
            "and message=); --quiet prints those alone, --json (not for dict and log) one JSON document "
            "instead. A command that speaks to an instrument says at the first Ctrl-C what stopping would "
            "leave; a "
            "second one, SIGTERM or SIGHUP stop it at its next safe point with result=FAIL code=714.\n\n"
            "commands:\n";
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

// The command with its output in the chosen style (cli_output.h).
int runStyled(const TCliCommand &command, const QStringList &args, TCliStyle style, QTextStream &out,
              QTextStream &err) {
  CLI_SetStyle(style);
  if (style == TCliStyle::Lines)
    return command.run(args, out, err);
  QString capturedOut;
  QString capturedErr;
  QTextStream toOut(&capturedOut);
  QTextStream toErr(&capturedErr);
  const int status = command.run(args, toOut, style == TCliStyle::Json ? toErr : err);
  toOut.flush();
  toErr.flush();
  if (style == TCliStyle::Quiet) {
    out << CLI_ResultLines(capturedOut);
  } else {
    QString rest;
    out << CLI_JsonDocument(capturedOut, capturedErr, rest);
    err << rest;
  }
  out.flush();
  err.flush();
  return status;
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  // No window to keep alive: a slow adapter server gets the protocol's
  // whole answer limit, and is not taken for a missing one.
  const TPatientDiscovery patient;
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
    TCliStyle style = TCliStyle::Lines;
    QString problem;
    if (!CLI_TakeStyle(args, !command->textOnly, style, problem)) {
      err << command->name << ": " << problem << Qt::endl;
      return CLI_Usage;
    }
    if (command->withoutCore)
      return runStyled(*command, args, style, out, err);
    // A command that speaks to an instrument stops when asked, from its
    // first moment on.
    std::optional<TCliStopSignals> stopSignals;
    if (command->keepsLog)
      stopSignals.emplace();
    CORE_Start(TCoreFrontEnd::CommandLine);
    const int status = runStyled(*command, args, style, out, err);
    CLI_FinishRunLog(command->keepsLog);
    return status;
  }

  err << "korvanite-cli: unknown command \"" << name << "\"; see korvanite-cli --help" << Qt::endl;
  return CLI_Usage;
}
