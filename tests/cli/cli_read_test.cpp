// `korvanite-cli read` and `hex --info` as a technician runs them, against
// simulator processes over their virtual adapters: instrument A read into a
// file, instrument B updated with it and verified against it, B read again
// into the very same file.
#include "sim_process.h"
#include "test_firmware_image.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
constexpr int runTimeoutMs = 120000;

struct TCliRun {
  int exitCode = -1;
  QString out;
};

class CliRead : public ::testing::Test {
protected:
  TCliRun run(const QString &endpoints, const QStringList &args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoints);
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVANITE_CLI_PATH), args);
    if (!process.waitForFinished(runTimeoutMs))
      return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
  }
  QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
};

TEST_F(CliRead, FileFromOneInstrumentMakesAnotherAnExactCopy) {
  TSimProcess a(QStringLiteral("CLONEA1"), QStringLiteral("G01.04"), {QStringLiteral("--executive")});
  TSimProcess b(QStringLiteral("CLONEB2"), QStringLiteral("G01.02"), {QStringLiteral("--executive")});
  ASSERT_FALSE(a.endpoint.isEmpty());
  ASSERT_FALSE(b.endpoint.isEmpty());
  const QString endpoints = a.endpoint + QLatin1Char(',') + b.endpoint;

  const TCliRun read = run(endpoints, {QStringLiteral("read"), QStringLiteral("--out"), path("a.hex"),
                                       QStringLiteral("--port"), QStringLiteral("CLONEA1")});
  ASSERT_EQ(read.exitCode, 0) << read.out.toStdString();
  EXPECT_TRUE(read.out.contains(QStringLiteral("\nfirmware=G01.04\n")));
  EXPECT_TRUE(read.out.contains(QStringLiteral("\nversion=G01.04\n")));
  EXPECT_TRUE(read.out.contains(QStringLiteral("\nboot_area=whole (8 of 8 rows)\n")));
  EXPECT_TRUE(read.out.endsWith(QStringLiteral("result=OK\n"))) << read.out.toStdString();

  const TCliRun info = run({}, {QStringLiteral("hex"), path("a.hex"), QStringLiteral("--info")});
  EXPECT_EQ(info.exitCode, 0) << info.out.toStdString();
  EXPECT_TRUE(info.out.contains(QStringLiteral("\nupdate=accepted\n"))) << info.out.toStdString();

  const QStringList onB{QStringLiteral("--firmware"), path("a.hex"), QStringLiteral("--port"),
                        QStringLiteral("CLONEB2"), QStringLiteral("--quiet")};
  const TCliRun update = run(endpoints, QStringList{QStringLiteral("update")} + onB);
  ASSERT_EQ(update.exitCode, 0) << update.out.toStdString();
  const TCliRun verify = run(endpoints, QStringList{QStringLiteral("verify")} + onB);
  EXPECT_EQ(verify.exitCode, 0) << verify.out.toStdString();
  EXPECT_TRUE(verify.out.contains(QStringLiteral("verified=full\n"))) << verify.out.toStdString();

  const TCliRun again =
      run(endpoints, {QStringLiteral("read"), QStringLiteral("--out"), path("b.hex"),
                      QStringLiteral("--port"), QStringLiteral("CLONEB2"), QStringLiteral("--quiet")});
  ASSERT_EQ(again.exitCode, 0) << again.out.toStdString();
  EXPECT_EQ(bytesOf(path("b.hex")), bytesOf(path("a.hex")));
}

TEST_F(CliRead, PartWithoutExecutiveIsRefusedAndNoFileIsWritten) {
  TSimProcess sim(QStringLiteral("NOEXEC1"), QStringLiteral("G01.04"));
  ASSERT_FALSE(sim.endpoint.isEmpty());
  const TCliRun read = run(sim.endpoint, {QStringLiteral("read"), QStringLiteral("--out"), path("x.hex"),
                                          QStringLiteral("--port"), QStringLiteral("NOEXEC1")});
  EXPECT_EQ(read.exitCode, 1);
  EXPECT_TRUE(read.out.contains(QStringLiteral("\ncode=740\n"))) << read.out.toStdString();
  EXPECT_FALSE(QFile::exists(path("x.hex")));
}

// The code an update gives, without an instrument.
TEST_F(CliRead, HexInfoOfAFileAnUpdateRefusesFailsWithTheUpdatesCode) {
  QStringList lines;
  for (const std::string &line : TESTFW_HexLines({}))
    // The boot area's records: HEX byte addresses 0x1000-0x1FFF.
    if (line.size() < 7 || line.compare(3, 1, "1") != 0 || line.compare(7, 2, "00") != 0)
      lines << QString::fromStdString(line);
  QFile file(path("noboot.hex"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(lines.join(QLatin1Char('\n')).toLatin1());
  file.close();

  const TCliRun info = run({}, {QStringLiteral("hex"), path("noboot.hex"), QStringLiteral("--info")});
  EXPECT_EQ(info.exitCode, 1);
  EXPECT_TRUE(info.out.contains(QStringLiteral("\nboot_area=missing (0 of 8 rows)\n")))
      << info.out.toStdString();
  EXPECT_TRUE(info.out.contains(QStringLiteral("\nupdate=refused\n")));
  EXPECT_TRUE(info.out.contains(QStringLiteral("\ncode=726\nmessage=IMAGE WITHOUT BOOT AREA")));
  const TCliRun json = run(
      {}, {QStringLiteral("hex"), path("noboot.hex"), QStringLiteral("--info"), QStringLiteral("--json")});
  EXPECT_TRUE(json.out.contains(QStringLiteral("\"code\": 726"))) << json.out.toStdString();
}
} // namespace
