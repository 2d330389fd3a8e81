// The built tool, started as a user would start it.
#include "app/single_instance.h"
#include "foundation/settings.h"
#include "foundation/textfile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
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
  EXPECT_TRUE(second.readAllStandardError().contains("another instance is running"));
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(startedUp()) << "the second start must not restart the first one's log";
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
} // namespace
