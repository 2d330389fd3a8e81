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
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <unistd.h>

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
     "and the latency timer when it can be read, then port_count= and openable=. Ports that another program "
     "holds are not opened; an adapter that was reached but does not answer is listed as frozen.",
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
     "with --tsv; with --json rows with numbers as numbers. objects= and result=OK go to stderr, or after "
     "the "
     "table with --summary; a failure's result lines always follow the table on stdout.",
     CLI_Params, false, true},
    {"export", "export [--port NAME] [--plain] [--out FOLDER]",
     "Export the instrument's parameters to a parameter list file (sealed unless --plain) in FOLDER, which "
     "must exist (default: the Dataset folder beside the tool, or in the documents folder for an installed "
     "tool, made when missing); print output, objects (the rows of the list), read (the parameters read, as "
     "the progress counts them), left_out and result.",
     CLI_Export, false, true},
    {"import", "import FILE (--settings | --curve) [--port NAME] [--dry-run] [--skip-bad-rows] [--no-backup]",
     "Write the setup data or the sensor curve of a parameter list file into the instrument. Every row is "
     "checked first and listed as changed, unchanged, skipped, refused (with the value found and why), held "
     "back or failed (read back as another value); a list with a refused row writes nothing unless "
     "--skip-bad-rows. Value_num is what is written: a value text that does not show it is named in a "
     "warning "
     "on its row. A sealed backup of the instrument's set goes to the Dataset folder first unless "
     "--no-backup; --dry-run writes nothing and says the same. Print rows=, imported= (would_import=), "
     "skipped=, refused= and held_back= (they add up to rows=), changed= and failed= (rows among the "
     "imported), warned=, backup= and result; on failure code and message say why.",
     CLI_Import, false, true},
    {"log", "log [--list | --last N | --follow]",
     "Print protocol logs as UTF-8 text: the window's log, and that of each command that speaks to an "
     "instrument (identify, update, verify, params, export, import), is kept at its end in "
     "~/.local/state/Korvanite/logs (XDG_STATE_HOME), the newest 50 runs and any of the last 30 days. "
     "Without an option the newest log; --list: every log, kept or still in the temporary folder, with its "
     "size in bytes, by start, oldest first; --last N: the newest N logs; --follow: the window's running log "
     "as it grows, until Ctrl-C (with no window running it says so and waits for the next one). The log's "
     "text alone on success; result=FAIL, code= and message= when there is none.",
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
            "and message=), a usage error too (code=952); --quiet prints those alone, --json (not for dict "
            "and log) one JSON document instead, where a key means what it means in the lines. An adapter "
            "that is not found, does not open or does not answer, and an instrument that does not answer, "
            "end a command within seconds (codes 717, 953, 954). A command that speaks to an instrument says "
            "at the first Ctrl-C what stopping would leave; a second one, SIGTERM or SIGHUP stop it at its "
            "next safe point with result=FAIL code=714.\n\n"
            "commands:\n";
  for (const TCliCommand &command : commands)
    stream << "  " << command.synopsis << "\n      " << command.summary << '\n';
  stream << "\nexit status: " << CLI_Success << " success, " << CLI_Failure << " failure, " << CLI_Usage
         << " usage error" << Qt::endl;
}

// stderr as the commands write it, keeping what was said since the last
// mark: a usage error's first line is its message=.
class TStderrDevice : public QIODevice {
public:
  TStderrDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  void mark() { kept.clear(); }
  QString said() const { return QString::fromUtf8(kept); }

protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *data, qint64 size) override {
    for (qint64 done = 0; done < size;) {
      const ssize_t n = ::write(STDERR_FILENO, data + done, size_t(size - done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      done += n;
    }
    kept.append(data, qsizetype(std::min<qint64>(size, keptAtMost - kept.size())));
    return size;
  }

private:
  static constexpr qsizetype keptAtMost = 4096;
  QByteArray kept;
};

// A usage error ends as every failure does: the problem on stderr, the
// result lines on stdout, as one JSON document when --json was asked for.
int usageError(const QString &problem, bool json, QTextStream &out, QTextStream &err) {
  err << problem << Qt::endl;
  QString lines;
  QTextStream result(&lines);
  CLI_UsageResult(result, problem);
  result.flush();
  QString rest;
  out << (json ? CLI_JsonDocument(lines, {}, rest) : lines);
  out.flush();
  return CLI_Usage;
}

const char helpSynopsis[] = "help [COMMAND]";
const char helpSummary[] = "Print the usage of every command, or that of COMMAND.";

// korvanite-cli help [COMMAND]
int runHelp(const QStringList &args, bool json, QTextStream &out, QTextStream &err) {
  if (args.isEmpty()) {
    printUsage(out);
    return CLI_Success;
  }
  if (args.size() == 1 && (isHelpOption(args.constFirst()) || args.constFirst() == QLatin1String("help"))) {
    out << "usage: korvanite-cli " << helpSynopsis << "\n\n" << helpSummary << Qt::endl;
    return CLI_Success;
  }
  const TCliCommand *command = args.size() == 1 ? findCommand(args.constFirst()) : nullptr;
  if (command == nullptr) {
    printUsage(err);
    return usageError(QStringLiteral("help takes one of the commands"), json, out, err);
  }
  printCommandHelp(*command, out);
  return CLI_Success;
}

// The command with its output in the chosen style (cli_output.h). --quiet
// keeps stderr to the words that answer a stop signal; --json passes on
// what the command said there besides its result lines.
int runStyled(const TCliCommand &command, const QStringList &args, TCliStyle style, QTextStream &out,
              QTextStream &err, TStderrDevice &stderrSaid) {
  CLI_SetStyle(style);
  if (style == TCliStyle::Lines) {
    stderrSaid.mark();
    const int status = command.run(args, out, err);
    err.flush();
    if (status == CLI_Usage)
      CLI_UsageResult(out, stderrSaid.said());
    return status;
  }
  QString capturedOut;
  QString capturedErr;
  QTextStream toOut(&capturedOut);
  QTextStream toErr(&capturedErr);
  const int status = command.run(args, toOut, toErr);
  toErr.flush();
  if (status == CLI_Usage)
    CLI_UsageResult(toOut, capturedErr);
  toOut.flush();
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
  TStderrDevice stderrDevice;
  QTextStream err(&stderrDevice);
  CLI_SetNoticeStream(&err);
  QStringList args = QCoreApplication::arguments().mid(1);
  const bool json = args.contains(QStringLiteral("--json"));

  if (args.isEmpty()) {
    printUsage(err);
    return usageError(QStringLiteral("no command given; see korvanite-cli --help"), json, out, err);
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
    if (args.size() > (verbose ? 1 : 0))
      return usageError(QStringLiteral("--version takes only --verbose"), json, out, err);
    return CLI_Version(out, verbose);
  }
  if (name == QLatin1String("help"))
    return runHelp(args, json, out, err);
  if (const TCliCommand *command = findCommand(name)) {
    if (std::any_of(args.cbegin(), args.cend(), isHelpOption)) {
      printCommandHelp(*command, out);
      return CLI_Success;
    }
    TCliStyle style = TCliStyle::Lines;
    QString problem;
    if (!CLI_TakeStyle(args, !command->textOnly, style, problem))
      return usageError(QLatin1String(command->name) + QStringLiteral(": ") + problem, json, out, err);
    if (command->withoutCore)
      return runStyled(*command, args, style, out, err, stderrDevice);
    // A command that speaks to an instrument stops when asked, from its
    // first moment on.
    std::optional<TCliStopSignals> stopSignals;
    if (command->keepsLog)
      stopSignals.emplace();
    CORE_Start(TCoreFrontEnd::CommandLine);
    const int status = runStyled(*command, args, style, out, err, stderrDevice);
    CLI_FinishRunLog(command->keepsLog);
    return status;
  }

  return usageError(
      QStringLiteral("korvanite-cli: unknown command \"%1\"; see korvanite-cli --help").arg(name), json, out,
      err);
}
