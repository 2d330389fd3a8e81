#include "cli/update_all.h"

#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_output.h"
#include "cli/cli_port.h"
#include "cli/cli_shell.h"
#include "cli/run_log.h"
#include "firmware/run_record.h"
#include "firmware/update_state.h"
#include "foundation/job.h"
#include "seriallink/ftdi_backends.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
constexpr int pollMs = 50;

struct TWorker {
  QString port;
  QString serial;
  QString reportFile;
  std::unique_ptr<QProcess> process;
  QByteArray pending; // stdout not yet a whole line
  QByteArray pendingErr;
  QString status;                      // the newest job line
  QHash<QString, QString> resultLines; // the run's own result lines, by key
  QString stage;
  int percent = 0;
  QElapsedTimer timer;
  double seconds = 0;
};

QStringList everyAdapter() {
  QStringList ports;
  for (const TFtdiListedDevice &device : FTDI_ListDevices())
    if (device.info.description == QLatin1String("TMV-480Z"))
      ports << QStringLiteral("USB:[") + device.info.serial + QLatin1Char(']');
  return ports;
}

// The child's arguments: update's own without the ports, --all and --report.
QStringList childArguments(const QStringList &args) {
  QStringList kept;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    if (arg == QLatin1String("--all"))
      continue;
    if (arg == QLatin1String("--port") || arg == QLatin1String("--report")) {
      ++i;
      continue;
    }
    if (arg.startsWith(QLatin1String("--port=")) || arg.startsWith(QLatin1String("--report=")))
      continue;
    kept << arg;
  }
  return kept;
}

QString reportPath(const QStringList &args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--report") && i + 1 < args.size())
      return args[i + 1];
    if (args[i].startsWith(QLatin1String("--report=")))
      return args[i].section(QLatin1Char('='), 1);
  }
  return {};
}

// Whole lines that came so far; the rest waits in pending.
QStringList wholeLines(QByteArray &pending, const QByteArray &more) {
  pending += more;
  QStringList lines;
  for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
    const QString line = QString::fromUtf8(pending.left(end)).trimmed();
    pending.remove(0, end + 1);
    if (!line.isEmpty())
      lines << line;
  }
  return lines;
}

// A child's job lines say where it stands, its progress lines ("progress
// 40% (rows)") the stage and percent.
void takeOutput(TWorker &worker) {
  static const QRegularExpression progress(QStringLiteral("^progress (\\d+)% \\((.*)\\)$"));
  for (const QString &line : wholeLines(worker.pending, worker.process->readAllStandardOutput())) {
    worker.status = line;
    if (CLI_IsResultLine(line))
      worker.resultLines.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
  }
  for (const QString &line : wholeLines(worker.pendingErr, worker.process->readAllStandardError()))
    if (const QRegularExpressionMatch match = progress.match(line); match.hasMatch()) {
      worker.percent = match.captured(1).toInt();
      worker.stage = match.captured(2);
    }
}

void drawStatus(const std::vector<TWorker> &workers, QTextStream &err, bool redraw) {
  if (redraw)
    err << "\x1b[" << workers.size() << 'A';
  for (const TWorker &w : workers)
    err << "\r\x1b[K" << w.serial << "  " << (w.stage.isEmpty() ? QStringLiteral("-") : w.stage) << "  "
        << w.percent << "%  "
        << (w.process->state() == QProcess::NotRunning ? QStringLiteral("finished") : w.status.left(60))
        << '\n';
  err.flush();
}

// A run of its own process group, so a terminal's Ctrl-C reaches this
// process alone and is passed on as one stop; its stop signals wait, blocked,
// until its handler is in place.
void startRun(QProcess &process, const QStringList &arguments) {
  process.setChildProcessModifier([] {
    ::setpgid(0, 0);
    sigset_t stops;
    sigemptyset(&stops);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
      sigaddset(&stops, number);
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
  });
  process.start(QCoreApplication::applicationFilePath(), arguments);
}

// Every run still going stops at its next safe point and writes its report.
void passStopOn(const std::vector<TWorker> &workers) {
  for (const TWorker &w : workers)
    if (w.process->state() != QProcess::NotRunning)
      ::kill(pid_t(w.process->processId()), SIGTERM);
}

QJsonObject reportOf(const TWorker &worker) {
  QFile file(worker.reportFile);
  if (file.open(QIODevice::ReadOnly)) {
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject())
      return document.object();
  }
  // No report: the child ended before it could write one.
  TRunReport report;
  report.command = QStringLiteral("update");
  report.port = worker.port;
  report.adapterSerial = worker.serial;
  report.mode = QStringLiteral("NONE");
  report.verified = QStringLiteral("none");
  report.code = UPD_E_SOME_FAILED;
  report.message = QStringLiteral("RUN ENDED WITHOUT A REPORT (exit %1)").arg(worker.process->exitCode());
  report.seconds = worker.seconds;
  return FW_RecordJson(report);
}

// One adapter's line. A dry run's says what it found, not what a run
// would have written: the mode that would run, its rows and estimate.
QString resultLine(const QJsonObject &r, const TWorker &w) {
  const auto text = [&r](const char *key) { return r.value(QLatin1String(key)).toVariant().toString(); };
  const bool dryRun = r.value(QLatin1String("dry_run")).toBool();
  const QString found = dryRun
                            ? QStringLiteral(" dry_run=yes rows=%1 estimate_s=%2")
                                  .arg(w.resultLines.value(QStringLiteral("rows"), QStringLiteral("0")),
                                       w.resultLines.value(QStringLiteral("estimate_s"), QStringLiteral("0")))
                            : QString();
  return QStringLiteral("%1: instrument=%2 old=%3 new=%4 mode=%5 verified=%6%7 result=%8 code=%9 time=%10s")
      .arg(text("adapter_serial"), text("instrument_serial"), text("old_version"), text("new_version"),
           text("mode"), text("verified"), found, text("result"), text("code"))
      .arg(QString::number(r.value(QLatin1String("duration_s")).toDouble(), 'f', 1));
}

// Each adapter once, however often and in whichever form it is named.
QStringList distinctPorts(const QStringList &given, QTextStream &err) {
  QStringList ports;
  QStringList serials;
  for (const QString &port : given) {
    const QString name = CLI_PortName(port);
    const QString serial = CLI_PortSerial(name);
    if (serials.contains(serial)) {
      err << name << " is named more than once: it is one instrument, updated once" << Qt::endl;
      continue;
    }
    serials << serial;
    ports << name;
  }
  return ports;
}
} // namespace

int CLI_UpdateAll(const QStringList &args, const QStringList &givenPorts, QTextStream &out,
                  QTextStream &err) {
  const QStringList ports = distinctPorts(givenPorts.isEmpty() ? everyAdapter() : givenPorts, err);
  if (ports.isEmpty()) {
    const TCliPortProblem problem = CLI_PortProblem({}, err);
    out << "instruments=0\n"
        << "failed=0\n";
    return CLI_EndResult(out, false, problem.code, problem.message);
  }
  TCliShell shell(out, err);
  shell.job = TStopJob::UpdateAll;
  QTemporaryDir reports;
  std::vector<TWorker> workers(size_t(ports.size()));
  const QStringList common = childArguments(args);
  for (size_t i = 0; i < workers.size(); ++i) {
    TWorker &w = workers[i];
    w.port = ports[qsizetype(i)];
    w.serial = CLI_PortSerial(w.port);
    w.reportFile = reports.filePath(QStringLiteral("run%1.json").arg(i));
    w.process = std::make_unique<QProcess>();
    w.timer.start();
    startRun(*w.process, QStringList{QStringLiteral("update"), QStringLiteral("--port"), w.port,
                                     QStringLiteral("--report"), w.reportFile} +
                             common);
  }
  const bool live = CLI_Style() == TCliStyle::Lines && isatty(STDERR_FILENO) != 0;
  bool drawn = false;
  bool stopPassedOn = false;
  for (bool running = true; running;) {
    running = false;
    if (!stopPassedOn && JOB_StopAsked()) {
      passStopOn(workers);
      stopPassedOn = true;
    }
    for (TWorker &w : workers) {
      if (w.process->state() != QProcess::NotRunning) {
        w.process->waitForReadyRead(pollMs);
        if (w.process->state() == QProcess::NotRunning || w.process->waitForFinished(0))
          w.seconds = double(w.timer.elapsed()) / 1000.0;
        else
          running = true;
      }
      takeOutput(w);
    }
    if (live) {
      drawStatus(workers, err, drawn);
      drawn = true;
    }
  }
  // Each child kept its own log; this one spoke to no instrument.
  CLI_FinishRunLog(false);
  QJsonArray all;
  QStringList failed;
  for (const TWorker &w : workers) {
    const QJsonObject report = reportOf(w);
    all.append(report);
    out << resultLine(report, w) << '\n';
    if (report.value(QLatin1String("result")).toString() != QLatin1String("OK"))
      failed << w.serial;
  }
  out << "instruments=" << workers.size() << '\n' << "failed=" << failed.size() << '\n';
  if (common.contains(QStringLiteral("--dry-run")))
    out << "dry_run=yes\n";
  const QString path = reportPath(args);
  QString why;
  if (!path.isEmpty() && !FW_WriteRecord(path, all, why))
    return CLI_Fail(out, err, CLI_E_OUTPUT_FILE, why);
  if (stopPassedOn)
    return CLI_EndResult(out, false, UPD_E_STOPPED,
                         QStringLiteral("STOPPED BY USER: %1 OF %2 INSTRUMENTS FAILED%3")
                             .arg(failed.size())
                             .arg(workers.size())
                             .arg(failed.isEmpty() ? QString() : QStringLiteral(": ") + failed.join(", ")));
  if (!failed.isEmpty())
    return CLI_EndResult(out, false, UPD_E_SOME_FAILED,
                         QStringLiteral("%1 OF %2 INSTRUMENTS FAILED: %3")
                             .arg(failed.size())
                             .arg(workers.size())
                             .arg(failed.join(QStringLiteral(", "))));
  return CLI_EndResult(out, true);
}
