// korvanite-cli ports and doctor against the simulator's virtual adapter.
#include "cli_run.h"
#include "sim/sim_server.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class CliWithSimulator : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start(0));
    env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), server.endpoint());
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
  }
  void TearDown() override { server.stop(); }

  SimAdapter adapter;
  SimServer server{adapter};
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(CliWithSimulator, PortsListsTheVirtualAdapterAsOpenable) {
  const TRun run = runCli({QStringLiteral("ports")}, env);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("USB:[SIM48001] TMV-480Z\n"
                                              "    serial: SIM48001   description: TMV-480Z\n"
                                              "    backend: virtual\n"
                                              "    open: yes   latency: unknown\n")))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("result=OK\n"))) << run.out.toStdString();
}

TEST_F(CliWithSimulator, PortsSaysWhenAnotherProgramHoldsTheAdapter) {
  ASSERT_TRUE(adapter.open()); // as a running window would
  const TRun run = runCli({QStringLiteral("ports")}, env);
  adapter.close();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains(QStringLiteral("    open: no, in use by another program")))
      << run.out.toStdString();
}

TEST_F(CliWithSimulator, DoctorPrintsEveryCheckAndItsResultMatchesTheExitCode) {
  const TRun run = runCli({QStringLiteral("doctor")}, env);
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err.toStdString();
  for (const char *check : {"udev rule", "adapter group", "adapters: 1 adapter(s), all can be opened",
                            "D2XX library", "audio output", "settings folder", "log folder", "Dataset folder",
                            "configured port", "latency timer"})
    EXPECT_TRUE(run.out.contains(QStringLiteral("] ") + QLatin1String(check))) << check;
  EXPECT_TRUE(
      run.out.endsWith(run.exitCode == 0 ? QStringLiteral("result=OK\n") : QStringLiteral("result=FAIL\n")))
      << run.out.toStdString();
  // Every problem comes with its fix on the next line.
  const QStringList lines = run.out.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(QLatin1String("[WARN]")) || lines[i].startsWith(QLatin1String("[FAIL]"))) {
      EXPECT_TRUE(lines.value(i + 1).startsWith(QLatin1String("       fix: "))) << lines[i].toStdString();
    }
  }
}
} // namespace
