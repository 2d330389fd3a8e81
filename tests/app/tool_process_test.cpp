// The built tool, started as a user would start it.
#include "app/single_instance.h"
#include "foundation/settings.h"
#include "foundation/textfile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The tool copied into a folder of its own, with private temporary and home
// folders, so it neither meets a tool the user runs nor litters the build.
// Development mode keeps its log when it ends.
class ToolProcess : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANITE_EXE), exe()));
    QFile devl(dir.filePath(QStringLiteral("Korvanite.devl")));
    ASSERT_TRUE(devl.open(QIODevice::WriteOnly));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TMPDIR", "HOME", "XDG_RUNTIME_DIR"})
      env.insert(QLatin1String(name), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (QProcess *tool : {&first, &second}) {
      tool->setProcessEnvironment(env);
      tool->setWorkingDirectory(dir.path());
    }
  }
  void TearDown() override {
    first.kill();
    first.waitForFinished();
  }
  QString exe() const { return dir.filePath(QStringLiteral("Korvanite")); }
  QString ini() const { return dir.filePath(QStringLiteral("Korvanite.ini")); }
  QString logPath() const { return dir.filePath(QStringLiteral("Temp/_protocol_.log")); }
  QString log() const {
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
      return {};
    const QByteArray data = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()), data.size() / 2);
  }
  bool startedUp() const { return log().contains(QStringLiteral("SYS_Initialize(done)")); }
  // Waits for a readiness condition; the bound only keeps a broken tool
  // from hanging the suite.
  void startFirst(const QStringList &arguments) {
    QFile::remove(logPath());
    first.start(exe(), arguments);
    ASSERT_TRUE(first.waitForStarted());
    for (QDeadlineTimer ready(20000); !startedUp() && !ready.hasExpired();)
      QThread::msleep(20);
    ASSERT_TRUE(startedUp());
  }

  QTemporaryDir dir;
  QProcess first, second;
};

TEST_F(ToolProcess, SecondStartEndsAtOnceAndLeavesTheFirstAlone) {
  startFirst({});
  // A tool that has run for an hour still holds its lock.
  QFile lock(dir.filePath(SYS_InstanceName() + QStringLiteral(".lock")));
  ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
  ASSERT_TRUE(
      lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  lock.close();

  second.start(exe(), {});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardError().contains(
      "another instance is running for this user; it was asked to come to the front"));
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(startedUp()) << "the second start must not restart the first one's log";
}

// What only an adapter, a sound or a virtual adapter needs is loaded when
// first needed, not by every start. The second start's call makes the first
// play its sound, which brings the sound library in.
TEST_F(ToolProcess, LibrariesUsedOnlyOnDemandAreLoadedWhenFirstNeeded) {
  startFirst({});
  const auto mapped = [this](const char *library) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
  };
  for (const char *library : {"libQt6Network.so", "libftdi1.so", "libusb-1.0.so", "libasound.so"})
    EXPECT_FALSE(mapped(library)) << library;

  second.start(exe(), {});
  ASSERT_TRUE(second.waitForFinished(20000));
  for (QDeadlineTimer played(20000); !mapped("libasound.so") && !played.hasExpired();)
    QThread::msleep(20);
  EXPECT_TRUE(mapped("libasound.so"));
}

// Lock files that no running tool holds never keep the tool from starting:
// a garbled one left by a crash in the private folder, or one that another
// account planted in the shared temporary folder.
TEST_F(ToolProcess, LocksHeldByNoRunningToolDoNotBlockTheStart) {
  QFile garbled(dir.filePath(SYS_InstanceName() + QStringLiteral(".lock")));
  ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
  garbled.write("\x01\xFFnot a pid\n");
  garbled.close();

  const QString shared = dir.filePath(QStringLiteral("shared-tmp"));
  ASSERT_TRUE(QDir().mkpath(shared));
  QFile::setPermissions(shared, QFile::Permissions(0x7777));
  const QString planted = shared + QLatin1Char('/') + SYS_InstanceName() + QStringLiteral(".lock");
  QFile plantedLock(planted);
  ASSERT_TRUE(plantedLock.open(QIODevice::WriteOnly));
  plantedLock.write("999999\nother-host\n");
  plantedLock.close();
  if (getuid() == 0) {
    ASSERT_EQ(chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
  }

  QProcessEnvironment env = first.processEnvironment();
  env.insert(QStringLiteral("TMPDIR"), shared);
  first.setProcessEnvironment(env);
  startFirst({});
  EXPECT_EQ(first.state(), QProcess::Running);
}

// Without a usable runtime folder the tool keeps its lock in a folder of its
// own that only the user can enter.
TEST_F(ToolProcess, WithoutAPrivateRuntimeFolderTheLockGoesToAnOwnPrivateFolder) {
  const QString open = dir.filePath(QStringLiteral("open-runtime"));
  ASSERT_TRUE(QDir().mkpath(open));
  QFile::setPermissions(open, QFile::Permissions(0x7777));
  QProcessEnvironment env = first.processEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), open);
  env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
  first.setProcessEnvironment(env);
  startFirst({});

  const QString own = dir.filePath(QStringLiteral("cache/Korvanite/run"));
  EXPECT_TRUE(QFile::exists(own + QLatin1Char('/') + SYS_InstanceName() + QStringLiteral(".lock")));
  EXPECT_FALSE(QFile::exists(open + QLatin1Char('/') + SYS_InstanceName() + QStringLiteral(".lock")));
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(own).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A renamed tool keeps every key, the window's and the core's alike, in the
// one file its own name gives.
TEST_F(ToolProcess, ARenamedToolKeepsAllItsSettingsInOneFile) {
  const QString renamed = dir.filePath(QStringLiteral("Flasher"));
  ASSERT_TRUE(QFile::rename(exe(), renamed));
  QFile::rename(dir.filePath(QStringLiteral("Korvanite.devl")), dir.filePath(QStringLiteral("Flasher.devl")));
  const QString ownIni = dir.filePath(QStringLiteral("Flasher.ini"));
  INI_WriteValue(ownIni, QStringLiteral("Config"), QStringLiteral("AutoQuit"), QStringLiteral("1"));
  first.start(renamed, {QStringLiteral("--quit")});
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_FALSE(QFile::exists(ini()));
  QStringList lines;
  ASSERT_TRUE(TXT_ReadFile(ownIni, lines));
  for (const char *section : {"[Config]", "[Window]", "[DebugLogging]"})
    EXPECT_TRUE(lines.contains(QLatin1String(section))) << section;
}

// The window's event-loop report (see TEventLoopWatch): the longest stall
// reported after a moment, and whether a report that late has come.
struct TLoopReports {
  QString path;
  QList<std::pair<qint64, qint64>> read() const {
    QFile file(path);
    QList<std::pair<qint64, qint64>> reports;
    if (!file.open(QIODevice::ReadOnly))
      return reports;
    for (const QByteArray &line : file.readAll().split('\n'))
      if (const QList<QByteArray> fields = line.split(' '); fields.size() == 2)
        reports.append({fields[0].toLongLong(), fields[1].toLongLong()});
    return reports;
  }
  bool reachedTo(qint64 when) const {
    const auto reports = read();
    return !reports.isEmpty() && reports.constLast().first >= when;
  }
  qint64 longestStallAfter(qint64 when) const {
    qint64 longest = 0;
    for (const auto &[at, stall] : read())
      if (at > when)
        longest = std::max(longest, stall);
    return longest;
  }
};

// A simulator process that freezes (SIGSTOP), resumes and is then killed:
// the window's event loop keeps running all along, and the window finds the
// instrument again once the simulator answers. The bound sits far below the
// 2 s that a request waiting out the full answer limit would cost, with room
// for a loaded machine; the figures are printed.
TEST_F(ToolProcess, AFrozenOrKilledSimulatorNeverStallsTheWindow) {
  constexpr qint64 stallBoundMs = 1200;
  QProcess sim;
  sim.start(QStringLiteral(TMV480Z_SIM_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
  ASSERT_TRUE(sim.waitForStarted());
  QString endpoint;
  for (QDeadlineTimer ready(20000); endpoint.isEmpty() && !ready.hasExpired();) {
    sim.waitForReadyRead(100);
    while (sim.canReadLine()) {
      const QString line = QString::fromLatin1(sim.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS=")))
        endpoint = line.section(u'=', 1);
    }
  }
  ASSERT_FALSE(endpoint.isEmpty()) << "the simulator did not start";

  const TLoopReports loop{dir.filePath(QStringLiteral("loop.log"))};
  QProcessEnvironment env = first.processEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoint);
  env.insert(QStringLiteral("KORVANITE_EVENT_LOOP_LOG"), loop.path);
  first.setProcessEnvironment(env);
  startFirst({});
  const auto connections = [this] { return log().count(QStringLiteral("connectDevice=<")); };
  const auto waitFor = [](const std::function<bool()> &done) {
    for (QDeadlineTimer limit(30000); !done() && !limit.hasExpired();)
      QThread::msleep(50);
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return connections() >= 1; })) << qPrintable(log());
  // Start-up has been reported before the simulator freezes.
  const qint64 connectedAt = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(waitFor([&] { return loop.reachedTo(connectedAt + 1000); }));

  const qint64 frozenAt = QDateTime::currentMSecsSinceEpoch();
  ASSERT_EQ(kill(pid_t(sim.processId()), SIGSTOP), 0);
  // Long enough for the link check to fail, the adapter to be given up and
  // the silent endpoint to be tried again after its quiet time.
  const bool reported = waitFor([&] { return loop.reachedTo(frozenAt + 8000); });
  kill(pid_t(sim.processId()), SIGCONT);
  ASSERT_TRUE(reported) << "the window stopped reporting";
  const qsizetype connectionsBefore = connections();
  const qint64 frozenStall = loop.longestStallAfter(frozenAt);
  EXPECT_LE(frozenStall, stallBoundMs);

  const qint64 resumedAt = QDateTime::currentMSecsSinceEpoch();
  EXPECT_TRUE(waitFor([&] { return connections() > connectionsBefore; }))
      << "the instrument was not found again";
  const qint64 reconnectedAt = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(waitFor([&] { return loop.reachedTo(reconnectedAt + 1000); }));
  const qint64 resumedStall = loop.longestStallAfter(resumedAt);
  EXPECT_LE(resumedStall, stallBoundMs);

  sim.kill();
  sim.waitForFinished();
  const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(waitFor([&] { return loop.reachedTo(killedAt + 3000); }));
  const qint64 killedStall = loop.longestStallAfter(killedAt);
  EXPECT_LE(killedStall, stallBoundMs);
  EXPECT_EQ(first.state(), QProcess::Running);
  std::printf("longest event-loop stall: frozen %lld ms, resumed %lld ms, killed %lld ms\n",
              static_cast<long long>(frozenStall), static_cast<long long>(resumedStall),
              static_cast<long long>(killedStall));
}

TEST_F(ToolProcess, ParametersAreLoggedAndAutoQuitEndsTheStart) {
  for (const bool autoQuit : {true, false}) {
    SCOPED_TRACE(autoQuit ? "AutoQuit=1" : "AutoQuit=0");
    INI_WriteValue(ini(), QStringLiteral("Config"), QStringLiteral("AutoQuit"), autoQuit ? "1" : "0");
    startFirst({QStringLiteral("--job"), QStringLiteral("two words")});
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("prmCnt=<2>")));
    EXPECT_TRUE(text.contains(QStringLiteral("autoProcessParam[1]=<--job>")));
    EXPECT_TRUE(text.contains(QStringLiteral("autoProcessParam[2]=<two words>")));
    if (autoQuit) {
      EXPECT_TRUE(first.waitForFinished(20000));
      EXPECT_TRUE(log().contains(QStringLiteral("Action=<CloseApplication>")));
    } else {
      EXPECT_EQ(first.state(), QProcess::Running);
      first.kill();
      first.waitForFinished();
    }
  }
}

// Without development mode the log leaves the temporary folder when the
// tool closes, kept per run, and korvanite-cli lists and prints it.
TEST_F(ToolProcess, TheLogIsKeptAfterCloseAndListedByTheCommandLine) {
  QFile::remove(dir.filePath(QStringLiteral("Korvanite.devl")));
  const QString state = dir.filePath(QStringLiteral("state"));
  QProcessEnvironment env = first.processEnvironment();
  env.insert(QStringLiteral("XDG_STATE_HOME"), state);
  first.setProcessEnvironment(env);
  INI_WriteValue(ini(), QStringLiteral("Config"), QStringLiteral("AutoQuit"), QStringLiteral("1"));
  first.start(exe(), {QStringLiteral("--job"), QStringLiteral("Grüße")});
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_FALSE(QFile::exists(logPath()));

  const QDir kept(state + QStringLiteral("/Korvanite/logs"));
  const QStringList files = kept.entryList({QStringLiteral("*.log")}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  // Named by its start time; still the log file format.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$"))
                  .match(files.first())
                  .hasMatch())
      << qPrintable(files.first());
  QFile file(kept.filePath(files.first()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(2) == QByteArray("\xFF\xFE", 2));

  // Beside the tool, so both share the temporary folder.
  const QString cliExe = dir.filePath(QStringLiteral("korvanite-cli"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANITE_CLI_PATH), cliExe));
  QProcess cli;
  cli.setProcessEnvironment(env);
  for (const QStringList &args :
       {QStringList{QStringLiteral("log"), QStringLiteral("--list")}, QStringList{QStringLiteral("log")}}) {
    cli.start(cliExe, args);
    ASSERT_TRUE(cli.waitForFinished(20000));
    EXPECT_EQ(cli.exitCode(), 0);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    if (args.size() == 2) {
      EXPECT_TRUE(out.startsWith(kept.filePath(files.first()) + QLatin1Char('\t'))) << qPrintable(out);
    } else {
      EXPECT_TRUE(out.startsWith(QStringLiteral("FileType=<LogFile>\n"))) << qPrintable(out);
      EXPECT_TRUE(out.contains(QStringLiteral("autoProcessParam[2]=<Grüße>\n")));
      EXPECT_TRUE(out.contains(QStringLiteral("Action=<CloseApplication>\n")));
    }
  }
}

// The logs kept in state, by name, and the text of each.
std::map<QString, QString> keptLogs(const QString &state) {
  const QDir kept(state + QStringLiteral("/Korvanite/logs"));
  std::map<QString, QString> logs;
  for (const QString &name : kept.entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(kept.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QByteArray data = file.readAll().mid(2);
    logs[name] = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()), data.size() / 2);
  }
  return logs;
}

// A session's end (SIGTERM) closes the window as Quit does: its log is kept.
TEST_F(ToolProcess, ASessionEndKeepsTheWindowsLog) {
  QFile::remove(dir.filePath(QStringLiteral("Korvanite.devl")));
  const QString state = dir.filePath(QStringLiteral("state"));
  QProcessEnvironment env = first.processEnvironment();
  env.insert(QStringLiteral("XDG_STATE_HOME"), state);
  first.setProcessEnvironment(env);
  startFirst({});
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_FALSE(QFile::exists(logPath()));
  const std::map<QString, QString> logs = keptLogs(state);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(logs.begin()->second.contains(QStringLiteral("Action=<CloseApplication>")));
}

// The window started while a command-line update runs beside it (same
// temporary folder) leaves the update's log alone: one whole kept log,
// named with the instrument's serial, from its report to its result.
TEST_F(ToolProcess, AWindowStartedDuringACommandLineUpdateLeavesItsLogWhole) {
  QFile::remove(dir.filePath(QStringLiteral("Korvanite.devl")));
  QProcess sim;
  sim.start(QStringLiteral(TMV480Z_SIM_PATH),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--serial"),
             QStringLiteral("BESIDE1"), QStringLiteral("--fw-version"), QStringLiteral("G01.03"),
             QStringLiteral("--pic"), QStringLiteral("EP512"), QStringLiteral("--timing")});
  QString endpoint;
  for (QDeadlineTimer ready(20000); endpoint.isEmpty() && !ready.hasExpired();) {
    sim.waitForReadyRead(100);
    while (sim.canReadLine()) {
      const QString line = QString::fromLatin1(sim.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS=")))
        endpoint = line.section(u'=', 1);
    }
  }
  ASSERT_FALSE(endpoint.isEmpty()) << "the simulator did not start";

  const QString state = dir.filePath(QStringLiteral("state"));
  QProcessEnvironment env = first.processEnvironment();
  env.insert(QStringLiteral("XDG_STATE_HOME"), state);
  first.setProcessEnvironment(env);
  QProcessEnvironment cliEnv = env;
  cliEnv.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoint);
  const QString cliExe = dir.filePath(QStringLiteral("korvanite-cli"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANITE_CLI_PATH), cliExe));
  QProcess cli;
  cli.setProcessEnvironment(cliEnv);
  cli.start(cliExe, {QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("BESIDE1")});
  QByteArray cliOut;
  for (QDeadlineTimer limit(60000); !cliOut.contains("UPGRADE G01.03") && !limit.hasExpired();) {
    cli.waitForReadyRead(100);
    cliOut += cli.readAllStandardOutput();
  }
  ASSERT_TRUE(cliOut.contains("UPGRADE G01.03")) << cliOut.toStdString();

  // The window starts (keeping and cleaning what it finds) and closes.
  INI_WriteValue(ini(), QStringLiteral("Config"), QStringLiteral("AutoQuit"), QStringLiteral("1"));
  first.start(exe(), {QStringLiteral("--beside")});
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(cli.state(), QProcess::Running) << "the update ended before the window started";

  ASSERT_TRUE(cli.waitForFinished(120000));
  cliOut += cli.readAllStandardOutput();
  EXPECT_EQ(cli.exitCode(), 0) << cliOut.toStdString();
  sim.kill();
  sim.waitForFinished();

  const std::map<QString, QString> logs = keptLogs(state);
  int updates = 0;
  for (const auto &[name, text] : logs) {
    if (!text.contains(QStringLiteral("updateFirmware")))
      continue;
    ++updates;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("_\\d+\\.log$")).match(name).hasMatch())
        << qPrintable(name);
    EXPECT_EQ(text.count(QStringLiteral("FileType=<LogFile>")), 1) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Now=<")));
    EXPECT_TRUE(text.contains(QStringLiteral("serial number=<")));
    EXPECT_TRUE(text.contains(QStringLiteral("RESULT SUCCESS"))) << qPrintable(text);
  }
  EXPECT_EQ(updates, 1);
  // The window's own log is kept beside it, without the update's lines.
  EXPECT_EQ(logs.size(), 2u);
}
} // namespace
