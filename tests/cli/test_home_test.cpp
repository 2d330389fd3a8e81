// A test runs with a HOME and XDG folders of its own (tests/support/
// test_home.cpp), so a ctest run leaves the developer's own untouched: the
// kept logs and production records of the commands it runs land there.
#include "cli_run.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {
QString env(const char *name) { return QString::fromLocal8Bit(qgetenv(name)); }

TEST(TestHome, EveryTestHasAHomeOfItsOwn) {
  const QString home = env("HOME");
  ASSERT_FALSE(home.isEmpty());
  const passwd *user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(QFileInfo(home).canonicalFilePath(),
            QFileInfo(QString::fromLocal8Bit(user->pw_dir)).canonicalFilePath())
      << "the developer's own home";
  for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
    EXPECT_TRUE(env(name).startsWith(home + QLatin1Char('/'))) << name << "=" << env(name).toStdString();
}

// A command that speaks to an instrument keeps its log when it ends, also
// when it fails: in the test's state folder.
TEST(TestHome, ACommandKeepsItsLogInTheTestsStateFolder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"));
  const TRun run = runCli({QStringLiteral("identify")}, environment);
  EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
  const QDir kept(env("XDG_STATE_HOME") + QStringLiteral("/Korvanite/logs"));
  EXPECT_FALSE(kept.entryList({QStringLiteral("*.log")}, QDir::Files).isEmpty()) << kept.path().toStdString();
  const TRun list = runCli({QStringLiteral("log"), QStringLiteral("--list")}, environment);
  for (const QString &line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    EXPECT_TRUE(line.startsWith(env("HOME") + QLatin1Char('/')) || line.contains(QStringLiteral("/Temp/")))
        << line.toStdString();
}
} // namespace
