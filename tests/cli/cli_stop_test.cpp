// Every command against a simulator process, stopped by each signal before
// its first write and during its work: a stop ends it at a safe point with
// 714, writes nothing when it came before the first write, keeps the
// records, and leaves the instrument running where it ran.
#include "signal_relay.h"
#include "sim_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

namespace {
// Interrupts a command line program at a chosen point of its talk with a simulated instrument and
// checks how it ends. Each command first runs without a signal to count its requests; that count
// then decides which request the relay holds back while the signals go out, so the moment of a
// stop hangs on the request number and not on the clock. What a run leaves behind is gathered in
// one record, which the test compares with the unsignalled run and with the files in the case's
// own folder. The unsignalled runs and the changed settings list are made once and shared by the
// cases.
constexpr int runTimeoutMs = 60000;
const QString simSerial = QStringLiteral("STOP01");
const QString runningVersion = QStringLiteral("G01.04");
constexpr int changedCode = 1210;

enum class TWhen { BeforeFirstWrite, DuringTheWork };

struct TCommand {
  const char *name;
  QStringList args; // %dir and %list stand for the test's folder and list
  bool writes;      // the instrument's flash or parameters change
  bool reports;     // a --report and a production-log line
  // Where "during the work" is, as a part of the requests of a whole run:
  // an update's first fifth holds its first rows, and its end a check
  // that ends on its own.
  double during = 0.5;
};

// Rows that leave out the last number keep 0.5. Were a whole run 200 requests long, the two update
// rows would be interrupted at request 40 and the others at request 100.
const TCommand commands[] = {
    {"update", {"update", "--port", "STOP01", "--report", "%dir/report.json"}, true, true, 0.2},
    {"updateAll", {"update", "--all", "--report", "%dir/report.json"}, true, true, 0.2},
    {"verify", {"verify", "--port", "STOP01", "--report", "%dir/report.json"}, false, true},
    {"identify", {"identify", "--port", "STOP01"}, false, false},
    {"params", {"params", "--port", "STOP01", "--summary"}, false, false},
    {"export", {"export", "--port", "STOP01", "--out", "%dir"}, false, false},
    {"import", {"import", "%list", "--settings", "--port", "STOP01", "--no-backup"}, true, false},
    {"measure", {"doctor", "--measure", "--port", "STOP01"}, false, false},
};

// The signals go out in the order listed, each one taken before the next is sent. A single SIGINT
// is the one sequence that must not end the command.
struct TSignals {
  const char *name;
  std::vector<int> sent;
  bool stops;
};
const TSignals signalCases[] = {{"SigintOnce", {SIGINT}, false},
                                {"SigintTwice", {SIGINT, SIGINT}, true},
                                {"Sigterm", {SIGTERM}, true},
                                {"Sighup", {SIGHUP}, true}};

// exitCode stays -1 when the process runs out of time or crashes, so neither can pass for the exit
// code 1 of an orderly stop.
struct TRunSeen {
  int exitCode = -1;
  QString out;
  QString err;
  int requests = 0;
  QString simState;
  QString valueHeld; // of the changed code, after the run
};

// Waits until the process has taken the signal: pending no more.
void sendAndWait(pid_t pid, int number) {
  ::kill(pid, number);
  // Signal n is bit n-1 in the masks of /proc: SIGINT (2) gives 0x2, SIGTERM (15) gives 0x4000.
  const unsigned long long bit = 1ULL << (number - 1);
  // Ordinary signals do not queue: a second SIGINT sent while the first is still pending would
  // merge with it, and SigintTwice would arrive as one. The wait gives up after 5000 tries of a
  // millisecond, about five seconds, without reporting it.
  for (int tries = 0; tries < 5000; ++tries) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
      return;
    // A signal may be pending for the thread or for the whole process, so both masks are joined.
    // Both labels are seven characters long, and the value after them is hexadecimal.
    unsigned long long pending = 0;
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:"))
        pending |= line.mid(7).trimmed().toULongLong(nullptr, 16);
    if ((pending & bit) == 0)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

QStringList expand(const QStringList &args, const QString &dir, const QString &list) {
  QStringList expanded;
  // The copy is needed because replace() edits in place; the table keeps its placeholders for the
  // next case.
  for (QString arg : args)
    expanded << arg.replace(QLatin1String("%dir"), dir).replace(QLatin1String("%list"), list);
  return expanded;
}

// The value the instrument holds for the changed code, as params reads it.
QString valueHeld(const QString &endpoint) {
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoint);
  cli.setProcessEnvironment(env);
  cli.start(QStringLiteral(KORVANITE_CLI_PATH),
            {QStringLiteral("params"), QStringLiteral("--port"), simSerial});
  cli.waitForFinished(runTimeoutMs);
  for (const QString &line : QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    // The code is the second field and the value the fourth: a line "a,1210,b,42" yields "42".
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() > 3 && fields[1] == QString::number(changedCode))
      return fields[3];
  }
  // Empty when no line carries the code, which includes a params run that failed or ran out of
  // time.
  return {};
}

// The command through the relay against a fresh simulator; the signals go
// out while the holdAt-th request waits (0: none).
TRunSeen runCommand(const QStringList &args, const QString &stateHome, int holdAt,
                    const std::vector<int> &sent) {
  // A fresh simulator for each run, so that nothing one command wrote reaches the next.
  TSimProcess sim(simSerial, runningVersion, {QStringLiteral("--executive")});
  std::atomic<pid_t> pid{0};
  TSignalRelay relay(sim.endpoint, holdAt, [&] {
    // The held request can come in before the line below has stored the process id. Going on with
    // 0 would be worse than late: kill() with pid 0 signals the whole process group of the test
    // itself.
    while (pid == 0)
      std::this_thread::yield();
    for (const int number : sent)
      sendAndWait(pid, number);
  });
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), relay.endpoint);
  // Logs and production records land in the caller's folder, so the files found there later belong
  // to this run.
  env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
  cli.setProcessEnvironment(env);
  cli.start(QStringLiteral(KORVANITE_CLI_PATH), args);
  EXPECT_TRUE(cli.waitForStarted());
  pid = pid_t(cli.processId());
  TRunSeen seen;
  if (cli.waitForFinished(runTimeoutMs) && cli.exitStatus() == QProcess::NormalExit)
    seen.exitCode = cli.exitCode();
  seen.out = QString::fromUtf8(cli.readAllStandardOutput());
  seen.err = QString::fromUtf8(cli.readAllStandardError());
  seen.requests = relay.requests;
  // Read before sim.stop(), since it needs the simulator alive, and straight from its endpoint, so
  // that these requests pass by the relay.
  seen.valueHeld = valueHeld(sim.endpoint);
  seen.simState = sim.stop();
  return seen;
}

// A settings list of the simulated instrument, one setup value changed
// from the value the instrument holds at start (original).
QString changedList(const QString &dir, QString &original) {
  TSimProcess sim(simSerial, runningVersion);
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), sim.endpoint);
  cli.setProcessEnvironment(env);
  cli.start(QStringLiteral(KORVANITE_CLI_PATH),
            {QStringLiteral("export"), QStringLiteral("--plain"), QStringLiteral("--out"), dir});
  cli.waitForFinished(runTimeoutMs);
  QString path;
  // The exported file's name is not known beforehand; the program tells it on its "output=" line,
  // whose label is seven characters long.
  for (const QString &line : QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("output=")))
      path = line.mid(7);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // Latin-1 and CRLF in both directions keep every other byte of the list as it was exported.
  QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
  file.close();
  for (QString &line : lines) {
    QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() > 3 && fields[1] == QString::number(changedCode)) {
      original = fields[3];
      // Adding 7 makes sure that an import which did go through shows: a held 10 would read 17
      // afterwards.
      fields[3] = QString::number(fields[3].toInt() + 7);
      line = fields.join(QLatin1Char(','));
    }
  }
  // Written to the folder of the shared list, not that of a case, so the later search for export's
  // leftovers does not meet it.
  const QString changed = dir + QStringLiteral("/TMV480Z_PRM_changed.txt");
  QFile out(changed);
  if (!out.open(QIODevice::WriteOnly))
    return {};
  out.write(lines.join(QStringLiteral("\r\n")).toLatin1());
  return changed;
}

// Points into the two constant tables, which live as long as the program, so copying a case is
// cheap and cannot dangle.
struct TStopCase {
  const TCommand *command;
  const TSignals *sent;
  TWhen when;
};
// GoogleTest finds this by its name and prints the case readably in place of its raw bytes.
void PrintTo(const TStopCase &c, std::ostream *out) { *out << c.command->name << '/' << c.sent->name; }

class CliStop : public ::testing::TestWithParam<TStopCase> {
protected:
  // The command's run without a signal: how many requests it makes and how
  // it ends, once per command.
  static const TRunSeen &unsignalled(const TCommand &command, const QString &list) {
    // Only the record outlives the first call for a command; the folder the run used is removed at
    // the end of the block.
    static std::map<std::string, TRunSeen> seen;
    auto it = seen.find(command.name);
    if (it == seen.end()) {
      QTemporaryDir dir;
      it = seen.emplace(command.name, runCommand(expand(command.args, dir.path(), list), dir.path(), 0, {}))
               .first;
    }
    return it->second;
  }
  static QString list() { return listed().path; }
  static QString originalValue() { return listed().original; }

private:
  // The order of the members matters: they are initialised from top to bottom, and path's
  // initialiser uses dir and writes into original, so both must exist before it.
  struct TList {
    QTemporaryDir dir;
    QString original;
    QString path = changedList(dir.path(), original);
  };
  static const TList &listed() {
    static const TList made;
    return made;
  }
};

TEST_P(CliStop, EndsAtASafePointWithItsRecords) {
  const TStopCase &c = GetParam();
  ASSERT_FALSE(list().isEmpty());
  const TRunSeen &plain = unsignalled(*c.command, list());
  // With 4 requests an update's fifth would truncate to 0, which means no hold and no signal at
  // all; 5 requests give 1.
  ASSERT_GT(plain.requests, 4) << plain.out.toStdString() << plain.err.toStdString();
  QTemporaryDir dir;
  const int holdAt = c.when == TWhen::BeforeFirstWrite ? 1 : int(plain.requests * c.command->during);
  const TRunSeen run =
      runCommand(expand(c.command->args, dir.path(), list()), dir.path(), holdAt, c.sent->sent);
  const std::string shown = (run.out + run.err + run.simState).toStdString();

  // The hint belongs to a first SIGINT, whether or not a second follows; SIGTERM and SIGHUP must
  // stop the run without it.
  EXPECT_TRUE(run.err.contains(QLatin1String("Press Ctrl-C again to stop.")) ==
              (c.sent->sent.front() == SIGINT))
      << shown;
  // After a lone SIGINT the command runs to its own end, so its exit code must equal that of the
  // unsignalled run and the stop checks do not apply.
  if (!c.sent->stops) {
    EXPECT_EQ(run.exitCode, plain.exitCode) << shown;
    return;
  }
  EXPECT_EQ(run.exitCode, 1) << shown;
  EXPECT_TRUE(run.out.contains(QLatin1String("\nresult=FAIL\n")) || run.out.startsWith("result=FAIL"))
      << shown;
  EXPECT_TRUE(run.out.contains(QLatin1String("code=714\n"))) << shown;
  // Only an update stopped during its work may leave the application. An import writes too, but
  // parameters, so the application must still be running.
  const bool mayLeaveBootLoader = c.command->writes && c.when == TWhen::DuringTheWork &&
                                  QLatin1String(c.command->name) != QLatin1String("import");
  if (!mayLeaveBootLoader) {
    EXPECT_TRUE(run.simState.startsWith(QLatin1String("KORVANITE_SIM_STATE=APPLICATION"))) << shown;
  }
  if (c.when == TWhen::BeforeFirstWrite) {
    EXPECT_TRUE(run.simState.contains(QLatin1String("version=") + runningVersion)) << shown;
    EXPECT_TRUE(run.simState.endsWith(QLatin1String("rows_written=0"))) << shown;
    EXPECT_EQ(run.valueHeld, originalValue()) << "the parameter as it was";
  }
  // The report may be one object or an array, of which the first record is read. For the
  // production log it is enough that the file exists and opens.
  if (c.command->reports) {
    QFile report(dir.filePath(QStringLiteral("report.json")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << shown;
    const QJsonDocument document = QJsonDocument::fromJson(report.readAll());
    const QJsonObject record = document.isArray() ? document.array().first().toObject() : document.object();
    EXPECT_EQ(record.value(QLatin1String("result")).toString(), QStringLiteral("FAIL"));
    QFile runs(dir.filePath(QStringLiteral("Korvanite/updates.jsonl")));
    EXPECT_TRUE(runs.open(QIODevice::ReadOnly)) << "the production log's line";
  }
  if (QLatin1String(c.command->name) != QLatin1String("measure")) {
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Korvanite/logs"))).isEmpty()) << "the run's log is kept";
  }
  // Holds for a stop in the middle of the export too: no partial list may stay behind.
  if (QLatin1String(c.command->name) == QLatin1String("export")) {
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("TMV480Z_PRM_*")}).isEmpty()) << "no file";
  }
}

// 8 commands, 4 signal sequences and 2 moments make 64 cases.
std::vector<TStopCase> allCases() {
  std::vector<TStopCase> cases;
  for (const TCommand &command : commands)
    for (const TSignals &sent : signalCases)
      for (const TWhen when : {TWhen::BeforeFirstWrite, TWhen::DuringTheWork})
        cases.push_back({&command, &sent, when});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, CliStop, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<TStopCase> &param) {
                           // Yields names such as updateSigintTwiceDuringTheWork; GoogleTest wants
                           // them unique and without spaces or punctuation.
                           return std::string(param.param.command->name) + param.param.sent->name +
                                  (param.param.when == TWhen::BeforeFirstWrite ? "BeforeFirstWrite"
                                                                               : "DuringTheWork");
                         });

} // namespace
