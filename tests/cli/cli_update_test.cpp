// `korvanite-cli update` as a production line runs it: against simulator
// processes over their virtual adapters, one run per adapter.
#include "core/stop_words.h"
#include "sim_process.h"
#include "test_firmware_image.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Starts the update command as a process of its own against simulated instruments and checks its
// exit code, the closing lines on stdout, the words on stderr and the state the simulator reports
// at the end. Starting does not wait, which lets a test run two updates side by side or signal one
// midway. The runs of one test process share a state folder, and a run's log is found there by a
// text it holds. A simulator has to outlive the runs that use it, so its state is asked for only
// after they have finished.
constexpr int runTimeoutMs = 120000;

// Where the runs keep their logs.
const QTemporaryDir &stateHome() {
  // Made on first use and removed when the test process ends, so the logs of earlier tests in the
  // same process are still there.
  static const QTemporaryDir dir;
  return dir;
}

// Returns as soon as the process is started; the caller owns it and has to wait for it. Several
// endpoints go in one string, separated by commas.
std::unique_ptr<QProcess> startUpdate(const QString &endpoints, const QStringList &args) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoints);
  env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome().path());
  process->setProcessEnvironment(env);
  process->start(QStringLiteral(KORVANITE_CLI_PATH), QStringList{QStringLiteral("update")} + args);
  return process;
}

// The kept log of the run that holds text; each run keeps its own when it ends.
QString keptLogWith(const QString &text) {
  const QDir kept(stateHome().path() + QStringLiteral("/Korvanite/logs"));
  // The first log that contains the text is returned; one that cannot be opened is passed over.
  for (const QString &name : kept.entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(kept.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    // The logs are UTF-16 text with a two-byte mark in front, which is dropped here. The rest is
    // read in the machine's byte order, two bytes to a unit: a file of 10 bytes gives 4 units.
    const QByteArray bytes = file.readAll().mid(2);
    const QString log =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    if (log.contains(text))
      return log;
  }
  // Empty when no log holds the text, which callers take as a missing log.
  return {};
}

TEST(CliUpdate, TwoAdaptersAtOnceBothSucceedWithoutDisturbingEachOther) {
  TSimProcess first(QStringLiteral("LINEA01"), QStringLiteral("G01.03"));
  TSimProcess second(QStringLiteral("LINEB02"), QStringLiteral("G01.04"));
  ASSERT_FALSE(first.endpoint.isEmpty());
  ASSERT_FALSE(second.endpoint.isEmpty());
  // Both runs see both adapters, so each has to pick its own by --port and leave the other alone.
  const QString endpoints = first.endpoint + QLatin1Char(',') + second.endpoint;

  // One run names its port by the bare serial, the other by the full port name, so both spellings
  // are covered. Both are started before either is waited for, or they would not overlap.
  auto a = startUpdate(endpoints, {QStringLiteral("--port"), QStringLiteral("LINEA01")});
  auto b = startUpdate(endpoints, {QStringLiteral("--port"), QStringLiteral("USB:[LINEB02] TMV-480Z")});
  ASSERT_TRUE(a->waitForFinished(runTimeoutMs));
  ASSERT_TRUE(b->waitForFinished(runTimeoutMs));

  // The tuples hold plain pointers; a and b go on owning the processes.
  for (const auto &[run, serial, from] :
       {std::tuple{a.get(), QStringLiteral("LINEA01"), QStringLiteral("G01.03")},
        std::tuple{b.get(), QStringLiteral("LINEB02"), QStringLiteral("G01.04")}}) {
    const QString out = QString::fromUtf8(run->readAllStandardOutput());
    EXPECT_EQ(run->exitCode(), 0) << out.toStdString() << run->readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("UPGRADE ") + from + QStringLiteral(" ==> G01.05\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("running version=<G01.05>\n")));
    // Compared at the end of the output: nothing may follow the result line.
    EXPECT_TRUE(out.endsWith(QStringLiteral("mode=LIVE\nverified=full\nresult=OK\n"))) << out.toStdString();
    const QString log = keptLogWith(QStringLiteral("UPGRADE ") + from);
    EXPECT_FALSE(log.isEmpty()) << serial.toStdString();
    // Each log must be free of the other run's upgrade line, which would show that the two had
    // written into one file.
    EXPECT_FALSE(log.contains(serial == QStringLiteral("LINEA01") ? QStringLiteral("G01.04 ==>")
                                                                  : QStringLiteral("G01.03 ==>")));
  }
}

// A technician starting a second run on the adapter a run holds: the
// second is told the adapter is busy and the first run's protocol log keeps
// its first lines.
TEST(CliUpdate, ASecondRunOnAHeldAdapterIsRefusedAndTheFirstKeepsItsLog) {
  // The modelled wire and flash times keep the first run busy long enough for the others to meet
  // it.
  TSimProcess sim(QStringLiteral("HELD01"), QStringLiteral("G01.03"), {QStringLiteral("--timing")});
  ASSERT_FALSE(sim.endpoint.isEmpty());
  auto first = startUpdate(sim.endpoint, {QStringLiteral("--port"), QStringLiteral("HELD01")});
  QByteArray firstOut;
  // Output comes in pieces that may cut the line in two, so it is gathered and searched as a
  // whole. The loop also ends when the process falls silent for the whole timeout or finishes, and
  // the check below tells that from success.
  while (!firstOut.contains("UPGRADE G01.03") && first->waitForReadyRead(runTimeoutMs))
    firstOut += first->readAllStandardOutput();
  ASSERT_TRUE(firstOut.contains("UPGRADE G01.03"));

  // Once with the port named and once with no arguments: the refusal and the port it names must be
  // the same when the program chooses the adapter itself.
  for (const QStringList &args :
       {QStringList{QStringLiteral("--port"), QStringLiteral("HELD01")}, QStringList{}}) {
    auto second = startUpdate(sim.endpoint, args);
    ASSERT_TRUE(second->waitForFinished(runTimeoutMs));
    const QString err = QString::fromUtf8(second->readAllStandardError());
    EXPECT_EQ(second->exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("cannot open \"USB:[HELD01]\": in use by another program")))
        << err.toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(second->readAllStandardOutput())
            .endsWith(QStringLiteral("result=FAIL\ncode=717\nmessage=PORT NOT OPENED USB:[HELD01]\n")));
  }

  // Only now is the first run allowed to end; it must succeed in spite of the two refused attempts
  // made meanwhile.
  ASSERT_TRUE(first->waitForFinished(runTimeoutMs));
  firstOut += first->readAllStandardOutput();
  EXPECT_EQ(first->exitCode(), 0) << firstOut.toStdString();
  const QString log = keptLogWith(QStringLiteral("UPGRADE G01.03"));
  // The first text comes from the beginning of the log and the second from its end, so a file
  // emptied or replaced by a refused run would fail one of them.
  EXPECT_TRUE(log.contains(QStringLiteral("updateFirmware"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("RESULT SUCCESS"))) << log.toStdString();
}

// mode is the word the run must print twice, in its MODE=<...> line and again among the closing
// lines.
struct TInCircuitCase {
  const char *name;
  QStringList simOptions;
  const char *mode;
};

class CliUpdateInCircuit : public ::testing::TestWithParam<TInCircuitCase> {};

TEST_P(CliUpdateInCircuit, BringsADeadInstrumentToTheNewVersion) {
  const TInCircuitCase &c = GetParam();
  TSimProcess sim(QStringLiteral("DEAD01"), QStringLiteral("G01.04"), c.simOptions);
  ASSERT_FALSE(sim.endpoint.isEmpty());

  auto run = startUpdate(sim.endpoint, {QStringLiteral("--port"), QStringLiteral("DEAD01")});
  ASSERT_TRUE(run->waitForFinished(runTimeoutMs));

  const QString out = QString::fromUtf8(run->readAllStandardOutput());
  const QString mode = QString::fromLatin1(c.mode);
  EXPECT_EQ(run->exitCode(), 0) << out.toStdString() << run->readAllStandardError().toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("MODE=<") + mode + QStringLiteral(">\n")));
  // A dead instrument has no running version to upgrade from, so the line names only the new one,
  // unlike the UPGRADE line of a live instrument.
  EXPECT_TRUE(out.contains(QStringLiteral("RECOVER ==> G01.05\n"))) << out.toStdString();
  // The job's own result line stays in the log: stdout has one shape.
  EXPECT_FALSE(out.contains(QStringLiteral("result:"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("running version=<G01.05>\n")));
  EXPECT_TRUE(out.endsWith(QStringLiteral("mode=") + mode + QStringLiteral("\nverified=full\nresult=OK\n")))
      << out.toStdString();
  const QString state = sim.stop();
  // The text stops before the number of rows, which is left open; what counts is the new version
  // running and no error of either kind on the way.
  EXPECT_TRUE(state.startsWith(QLatin1String(
      "KORVANITE_SIM_STATE=APPLICATION version=G01.05 protocol_errors=0 instruction_errors=0 rows_written=")))
      << state.toStdString();
}

// Both instruments are blank; --executive alone makes the difference between the RECOVERY and the
// PRIME run.
INSTANTIATE_TEST_SUITE_P(
    Modes, CliUpdateInCircuit,
    ::testing::Values(
        TInCircuitCase{"Recovery", {QStringLiteral("--blank"), QStringLiteral("--executive")}, "RECOVERY"},
        TInCircuitCase{"Prime", {QStringLiteral("--blank")}, "PRIME"}),
    [](const ::testing::TestParamInfo<TInCircuitCase> &param) { return std::string(param.param.name); });

// Reads both channels of a running process until wanted() holds or the
// time is up.
bool readUntil(QProcess &process, QString &out, QString &err, const std::function<bool()> &wanted) {
  QElapsedTimer timer;
  timer.start();
  // The condition is looked at before the clock and the process state, so text that has already
  // arrived counts even if the process has ended since.
  while (!wanted()) {
    if (timer.elapsed() > runTimeoutMs || process.state() == QProcess::NotRunning)
      return false;
    // waitForReadyRead watches only the current read channel, stdout unless changed. The short
    // wait makes sure that stderr is looked at about ten times a second even while stdout is
    // silent.
    process.waitForReadyRead(100);
    out += QString::fromUtf8(process.readAllStandardOutput());
    err += QString::fromUtf8(process.readAllStandardError());
  }
  return true;
}

TEST(CliUpdate, FirstCtrlCWarnsAndTheSecondStopsAfterTheCurrentRow) {
  // Wire and flash times modelled and an image of 400 application rows:
  // the row transfer lasts seconds.
  constexpr int applicationRows = 400;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile hex(dir.filePath(QStringLiteral("long.hex")));
  ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
  TTestFirmware firmware{"G01.06"};
  firmware.applicationRows = applicationRows;
  for (const std::string &line : TESTFW_HexLines(firmware))
    hex.write(QByteArray::fromStdString(line + "\r\n"));
  // Closing flushes the file; the run must not start on a part of it.
  hex.close();
  TSimProcess sim(QStringLiteral("CTRLC01"), QStringLiteral("G01.04"), {QStringLiteral("--timing")});
  ASSERT_FALSE(sim.endpoint.isEmpty());
  auto run = startUpdate(sim.endpoint, {QStringLiteral("--port"), QStringLiteral("CTRLC01"),
                                        QStringLiteral("--firmware"), hex.fileName()});
  QString out, err;
  // Before the boot loader's erase or after it, as the signal falls.
  const QString before =
      CORE_StopLeaves({TStopJob::Update, TUpdPhase::BootLoader, false, TUpdErased::BootArea});
  const QString after =
      CORE_StopLeaves({TStopJob::Update, TUpdPhase::BootLoader, false, TUpdErased::Application});
  // Finds whichever of the two texts was printed and gives its position, or -1 when neither is
  // there yet.
  const auto warningAt = [&](const QString &text) {
    const qsizetype at = text.indexOf(before + QStringLiteral(" Press Ctrl-C again to stop.\n"));
    return at >= 0 ? at : text.indexOf(after + QStringLiteral(" Press Ctrl-C again to stop.\n"));
  };

  // Waits for a sign that the update is under way, so that the first signal does not hit a program
  // still starting up.
  ASSERT_TRUE(readUntil(*run, out, err, [&] { return out.contains(QLatin1String("flushyStartMsg=<")); }))
      << out.toStdString();
  ::kill(pid_t(run->processId()), SIGINT);
  // The run goes on: progress after the warning, past the boot loader's
  // erase and into the rows.
  ASSERT_TRUE(readUntil(*run, out, err, [&] {
    // The search starts at the warning, so progress printed before it cannot pass for proof that
    // the run went on.
    const qsizetype at = warningAt(err);
    return at >= 0 && err.indexOf(QLatin1String("progress 60%"), at) >= 0;
  })) << err.toStdString();
  ::kill(pid_t(run->processId()), SIGINT);
  ASSERT_TRUE(run->waitForFinished(runTimeoutMs));
  out += QString::fromUtf8(run->readAllStandardOutput());
  err += QString::fromUtf8(run->readAllStandardError());

  // A process killed by the signal would count as crashed; a normal exit shows that the program
  // took the signal and ended by itself.
  EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run->exitCode(), 1);
  // Exactly one: the second signal must not bring the warning again.
  EXPECT_EQ(err.count(QStringLiteral(" Press Ctrl-C again to stop.\n")), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("Stopping after the current row.\n"))) << err.toStdString();
  const qsizetype stopped = err.indexOf(QStringLiteral("Stopping after the current row.\n"));
  // Looks only at what follows the stop message, where -1 means that no such text comes after it.
  EXPECT_EQ(err.indexOf(QLatin1String("progress "), stopped), -1) << "no progress once a stop is asked";
  EXPECT_EQ(err.indexOf(QLatin1String(" done in "), stopped), -1) << "no span closed as done";
  EXPECT_TRUE(out.endsWith(
      QStringLiteral("mode=LIVE\nverified=none\nresult=FAIL\ncode=714\nmessage=STOPPED BY USER\n")))
      << out.toStdString();
  // Some application rows went in, not all; the boot loader stays and waits
  // for the next run.
  const QString state = sim.stop();
  EXPECT_TRUE(state.startsWith(QLatin1String("KORVANITE_SIM_STATE=BOOTLOADER "))) << state.toStdString();
  const int rows = state.section(QLatin1String("rows_written="), 1).toInt();
  // With 400 application rows the accepted counts run from 10 to 407. Reaching neither end proves
  // that the stop fell within the row transfer.
  EXPECT_GT(rows, 8 + 1);
  EXPECT_LT(rows, 8 + applicationRows);
}

// A firmware file that cannot be used is a failed run like any other: the
// result lines with code 716 and the reason (706 with the reader's code and
// line for a HEX text that does not read), nothing written.
TEST(CliUpdate, UnusableFirmwareFileFailsWithItsReason) {
  QTemporaryDir dir;
  // A folder with a firmware-like ending, so the name alone cannot decide whether it is usable.
  const QString folder = dir.filePath(QStringLiteral("folder.hex"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString text = dir.filePath(QStringLiteral("notes.txt"));
  QFile notes(text);
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("no firmware in here\n");
  notes.close();
  const QString broken = dir.filePath(QStringLiteral("TMV480Z_FIRMWARE_G01.09.txt"));
  QFile hex(broken);
  ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
  hex.write(":020000040000FA\r\n:0100000011EE\r\n:0100000011EF\r\n:00000001FF\r\n");
  hex.close();
  // A sound instrument is attached, so each failure has to come from the file and not from the
  // port.
  TSimProcess sim(QStringLiteral("FWFILE1"), QStringLiteral("G01.03"));
  ASSERT_FALSE(sim.endpoint.isEmpty());
  // Each case gives the file, the expected code and the exact reason. The last one differs in its
  // code because the file is taken for HEX text and fails only while being read.
  const std::tuple<QString, int, QString> cases[] = {
      {QStringLiteral("/nonexistent/fw.hex"), 716, QStringLiteral("no such file \"/nonexistent/fw.hex\"")},
      {folder, 716, QStringLiteral("\"%1\" is not a regular file").arg(folder)},
      {text, 716,
       QStringLiteral("\"%1\" is no firmware file: neither a parameter list nor firmware, plain or sealed")
           .arg(text)},
      {broken, 706,
       QStringLiteral("\"%1\" is no firmware file: IHEX READ ERROR 405 line 3: data checksum").arg(broken)},
  };
  for (const auto &[file, code, message] : cases) {
    SCOPED_TRACE(file.toStdString());
    auto run = startUpdate(sim.endpoint, {QStringLiteral("--firmware"), file});
    ASSERT_TRUE(run->waitForFinished(runTimeoutMs));
    EXPECT_EQ(run->exitCode(), 1);
    const QString out = QString::fromUtf8(run->readAllStandardOutput());
    // arg() fills in the code before the message is joined on, so a percent sign in a path could
    // not be taken for a placeholder.
    EXPECT_TRUE(
        out.endsWith(QStringLiteral("mode=NONE\nverified=none\nresult=FAIL\ncode=%1\nmessage=").arg(code) +
                     message + u'\n'))
        << out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run->readAllStandardError()).contains(message));
  }
  // Asked once after the four runs, since the count covers them all.
  EXPECT_TRUE(sim.stop().contains(QStringLiteral("rows_written=0"))) << "nothing written";
}

TEST(CliUpdate, UnknownPortNamesThePortsThatExist) {
  TSimProcess sim(QStringLiteral("REAL001"), QStringLiteral("G01.03"));
  ASSERT_FALSE(sim.endpoint.isEmpty());
  auto run = startUpdate(sim.endpoint, {QStringLiteral("--port"), QStringLiteral("TYPO001")});
  ASSERT_TRUE(run->waitForFinished(runTimeoutMs));
  EXPECT_EQ(run->exitCode(), 1);
  const QString err = QString::fromUtf8(run->readAllStandardError());
  // The refusal must repeat the port as the program understood it and go on with the list of
  // ports, where the simulator's has to appear.
  EXPECT_TRUE(err.contains(QStringLiteral("cannot open \"USB:[TYPO001]\"; the ports that exist: ")))
      << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("USB:[REAL001]"))) << err.toStdString();
  // The list is put together from parts that differ from machine to machine, so every line is
  // checked for a blank left at its end.
  for (const QString &line : err.split(u'\n'))
    EXPECT_FALSE(line.endsWith(u' ')) << "trailing blank in: " << line.toStdString();
}

TEST(CliUpdate, NoAdapterEndsWithFailAndItsCode) {
  auto run = startUpdate({}, {QStringLiteral("--port"), QStringLiteral("NOSUCH1")});
  ASSERT_TRUE(run->waitForFinished(runTimeoutMs));
  EXPECT_EQ(run->exitCode(), 1);
  // 717 is also the code for an adapter held by another run, so the code alone does not tell the
  // two apart.
  EXPECT_TRUE(
      QString::fromUtf8(run->readAllStandardOutput())
          .endsWith(QStringLiteral(
              "mode=NONE\nverified=none\nresult=FAIL\ncode=717\nmessage=PORT NOT OPENED USB:[NOSUCH1]\n")));
}
} // namespace
