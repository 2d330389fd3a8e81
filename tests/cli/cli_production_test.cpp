// A production line's work from the command line, against simulator
// processes: verify without writing, a report and a production-log line
// per run, the guards, and every adapter updated at once.
#include "sim_process.h"
#include "test_firmware_image.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
constexpr int runTimeoutMs = 120000;

struct TCliRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// korvanite-cli with the simulators' adapters and a state folder of the
// test's own.
TCliRun runCli(const QString &endpoints, const QString &stateHome, const QStringList &args) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), endpoints);
  env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(KORVANITE_CLI_PATH), args);
  TCliRun run;
  if (!process.waitForFinished(runTimeoutMs))
    return run;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

QStringList qLines(const std::vector<std::string> &lines) {
  QStringList list;
  for (const std::string &line : lines)
    list << QString::fromStdString(line);
  return list;
}

bool writeLines(const QString &path, const QStringList &lines) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write((lines.join(QStringLiteral("\r\n")) + "\r\n").toLatin1()) > 0;
}

// The test image with one data byte at a HEX byte address below 64 KiB
// changed, its record's checksum made right again.
QStringList withByteChanged(QStringList lines, uint32_t hexAddress) {
  for (QString &line : lines) {
    QByteArray record = QByteArray::fromHex(line.mid(1).toLatin1());
    if (record.size() < 5 || record[3] != 0)
      continue;
    const uint32_t base = uint32_t(uint8_t(record[1])) << 8 | uint8_t(record[2]);
    const uint32_t count = uint8_t(record[0]);
    if (hexAddress < base || hexAddress >= base + count)
      continue;
    record[4 + qsizetype(hexAddress - base)] = char(record[4 + qsizetype(hexAddress - base)] ^ 0x10);
    uint8_t sum = 0;
    for (qsizetype i = 0; i + 1 < record.size(); ++i)
      sum = uint8_t(sum + uint8_t(record[i]));
    record[record.size() - 1] = char(uint8_t(-sum));
    line = QLatin1Char(':') + QString::fromLatin1(record.toHex().toUpper());
    return lines;
  }
  return {};
}

QJsonObject readObject(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject lastRunLine(const QString &stateHome) {
  QFile file(stateHome + QStringLiteral("/Korvanite/updates.jsonl"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
  return QJsonDocument::fromJson(lines.last()).object();
}

struct TVerifyCase {
  const char *name;
  QStringList simOptions;
  QStringList args;
  bool changedImage; // the tool compares with an image one byte off
  int exitCode;
  QString tail; // the result lines
};
void PrintTo(const TVerifyCase &c, std::ostream *out) { *out << c.name; }

class CliVerify : public ::testing::TestWithParam<TVerifyCase> {};

TEST_P(CliVerify, ComparesAndWritesNothing) {
  const TVerifyCase &c = GetParam();
  QTemporaryDir dir;
  TSimProcess sim(QStringLiteral("VRFY01"), QStringLiteral("G01.05"), c.simOptions);
  ASSERT_FALSE(sim.endpoint.isEmpty());
  QStringList args{QStringLiteral("verify"), QStringLiteral("--port"), QStringLiteral("VRFY01")};
  if (c.changedImage) {
    // Program address 0x1100, row 0x11 of the image.
    const QStringList changed = withByteChanged(qLines(TESTFW_HexLines({})), 0x2200);
    ASSERT_FALSE(changed.isEmpty());
    const QString file = dir.filePath(QStringLiteral("changed.hex"));
    ASSERT_TRUE(writeLines(file, changed));
    args << QStringLiteral("--firmware") << file;
  }
  const TCliRun run = runCli(sim.endpoint, dir.path(), args + c.args);

  EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.out.endsWith(c.tail)) << run.out.toStdString();
  const QString state = sim.stop();
  EXPECT_TRUE(state.startsWith(QLatin1String("KORVANITE_SIM_STATE=APPLICATION version=G01.05 ")))
      << state.toStdString();
  EXPECT_TRUE(state.endsWith(QLatin1String("rows_written=0"))) << state.toStdString();
  EXPECT_EQ(lastRunLine(dir.path()).value(QLatin1String("command")).toString(), QStringLiteral("verify"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliVerify,
    ::testing::Values(
        TVerifyCase{"Equal",
                    {QStringLiteral("--executive")},
                    {},
                    false,
                    0,
                    QStringLiteral("mode=VERIFY\nverified=full\nimage_version=G01.05\nresult=OK\n")},
        TVerifyCase{"OneWordChanged",
                    {QStringLiteral("--executive")},
                    {},
                    true,
                    1,
                    QStringLiteral(
                        "mode=VERIFY\nverified=none\nimage_version=G01.05\ndiffering_rows=0x0011\n"
                        "result=FAIL\ncode=731\nmessage=DIFFERS FROM THE IMAGE: rows 0x0011 (0x001100)\n")},
        TVerifyCase{
            "NoExecutive",
            {},
            {},
            false,
            1,
            QStringLiteral("mode=VERIFY\nverified=version\nimage_version=G01.05\nresult=FAIL\ncode=732\n"
                           "message=COMPARED BY VERSION ONLY: runs <G01.05>, the rows were not read\n")},
        TVerifyCase{"NoExecutiveVersionEnough",
                    {},
                    {QStringLiteral("--version-only")},
                    false,
                    0,
                    QStringLiteral("mode=VERIFY\nverified=version\nimage_version=G01.05\nresult=OK\n")}),
    [](const ::testing::TestParamInfo<TVerifyCase> &param) { return std::string(param.param.name); });

// The report of a run against what the run did, for a success and for a
// failure, and the same object as the production log's last line.
TEST(CliReport, HoldsWhatTheRunDid) {
  QTemporaryDir dir;
  const QString firmware = dir.filePath(QStringLiteral("fw.hex"));
  ASSERT_TRUE(writeLines(firmware, qLines(TESTFW_HexLines({}))));
  QFile file(firmware);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString sha =
      QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
  TSimProcess sim(QStringLiteral("REPRT01"), QStringLiteral("G01.03"),
                  {QStringLiteral("--executive"), QStringLiteral("--device-serial"), QStringLiteral("4242")});
  ASSERT_FALSE(sim.endpoint.isEmpty());

  struct TReportCase {
    const char *name;
    QStringList args;
    bool ok;
    int code;
    QString message;
    QString oldVersion;
  };
  const TReportCase cases[] = {
      {"refused",
       {QStringLiteral("--expect-version"), QStringLiteral("G09.99")},
       false,
       729,
       QStringLiteral("IMAGE VERSION <G01.05>, EXPECTED <G09.99>"),
       QStringLiteral("G01.03")},
      {"written", {}, true, 0, QString(), QStringLiteral("G01.03")},
  };
  for (const TReportCase &c : cases) {
    SCOPED_TRACE(c.name);
    const QString reportFile = dir.filePath(QStringLiteral("%1.json").arg(QLatin1String(c.name)));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const TCliRun run =
        runCli(sim.endpoint, dir.path(),
               QStringList{QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("REPRT01"),
                           QStringLiteral("--firmware"), firmware, QStringLiteral("--report"), reportFile} +
                   c.args);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_EQ(run.exitCode, c.ok ? 0 : 1) << run.out.toStdString();
    const QJsonObject r = readObject(reportFile);
    const auto text = [&r](const char *key) { return r.value(QLatin1String(key)).toString(); };
    EXPECT_EQ(text("command"), QStringLiteral("update"));
    EXPECT_EQ(text("instrument_serial"), QStringLiteral("004242"));
    EXPECT_EQ(text("adapter_serial"), QStringLiteral("REPRT01"));
    EXPECT_EQ(text("port"), QStringLiteral("USB:[REPRT01]"));
    EXPECT_EQ(text("old_version"), c.oldVersion);
    EXPECT_EQ(text("image_file"), QStringLiteral("fw.hex"));
    EXPECT_EQ(text("image_sha256"), sha);
    EXPECT_EQ(text("mode"), QStringLiteral("LIVE"));
    EXPECT_EQ(text("result"), c.ok ? QStringLiteral("OK") : QStringLiteral("FAIL"));
    EXPECT_EQ(r.value(QLatin1String("code")).toInt(), c.code);
    EXPECT_EQ(text("message"), c.message);
    const QDateTime start = QDateTime::fromString(text("start"), Qt::ISODate);
    EXPECT_TRUE(start >= before && start <= after) << text("start").toStdString();
    const double seconds = r.value(QLatin1String("duration_s")).toDouble();
    EXPECT_GT(seconds, 0);
    EXPECT_LE(seconds, double(before.secsTo(after)));
    EXPECT_TRUE(QFile::exists(text("log"))) << text("log").toStdString();
    EXPECT_EQ(r, lastRunLine(dir.path())) << "the production log's line is the report";
    const QJsonArray crcs = r.value(QLatin1String("crcs")).toArray();
    // The image's version, also for a run that refused it.
    EXPECT_EQ(text("new_version"), QStringLiteral("G01.05"));
    if (c.ok) {
      EXPECT_EQ(text("verified"), QStringLiteral("full"));
      EXPECT_GT(r.value(QLatin1String("rows_written")).toInt(), 8);
      ASSERT_FALSE(crcs.isEmpty());
      for (const QJsonValue &crc : crcs)
        EXPECT_EQ(crc[QLatin1String("part")], crc[QLatin1String("image")]);
    } else {
      EXPECT_EQ(text("verified"), QStringLiteral("none"));
      EXPECT_EQ(r.value(QLatin1String("rows_written")).toInt(), 0);
      EXPECT_TRUE(crcs.isEmpty());
    }
  }
  EXPECT_TRUE(sim.stop().contains(QLatin1String("version=G01.05")));
}

// Three instruments at once, one of which refuses its downgrade: the others
// are written exactly, one result line each, and the exit status says a run
// failed.
TEST(CliUpdateAll, EveryAdapterAtOnceAndOneFailureStopsNoOther) {
  QTemporaryDir dir;
  TSimProcess a(QStringLiteral("LINE1"), QStringLiteral("G01.03"), {QStringLiteral("--timing")});
  TSimProcess b(QStringLiteral("LINE2"), QStringLiteral("G09.00"), {QStringLiteral("--timing")});
  TSimProcess c(QStringLiteral("LINE3"), QStringLiteral("G01.04"), {QStringLiteral("--timing")});
  ASSERT_FALSE(a.endpoint.isEmpty() || b.endpoint.isEmpty() || c.endpoint.isEmpty());
  const QString endpoints = QStringList{a.endpoint, b.endpoint, c.endpoint}.join(QLatin1Char(','));
  const QString reportFile = dir.filePath(QStringLiteral("line.json"));

  const TCliRun run = runCli(endpoints, dir.path(),
                             {QStringLiteral("update"), QStringLiteral("--all"),
                              QStringLiteral("--no-downgrade"), QStringLiteral("--report"), reportFile});

  EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
  for (const auto &[serial, line] :
       {std::pair{
            "LINE1",
            "LINE1: instrument=4800123 old=G01.03 new=G01.05 mode=LIVE verified=full result=OK code=0 time="},
        std::pair{"LINE2", "LINE2: instrument=4800123 old=G09.00 new=G01.05 mode=LIVE verified=none "
                           "result=FAIL code=730 time="},
        std::pair{"LINE3", "LINE3: instrument=4800123 old=G01.04 new=G01.05 mode=LIVE verified=full "
                           "result=OK code=0 time="}}) {
    EXPECT_EQ(run.out.count(QLatin1String(serial) + QLatin1Char(':')), 1) << serial;
    EXPECT_TRUE(run.out.contains(QLatin1String(line))) << run.out.toStdString();
  }
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("instruments=3\nfailed=1\nresult=FAIL\ncode=733\n"
                                              "message=1 OF 3 INSTRUMENTS FAILED: LINE2\n")))
      << run.out.toStdString();
  QFile report(reportFile);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(report.readAll()).array().size(), 3);
  EXPECT_TRUE(a.stop().contains(QLatin1String("APPLICATION version=G01.05")));
  const QString refused = b.stop();
  EXPECT_TRUE(refused.contains(QLatin1String("APPLICATION version=G09.00")) &&
              refused.endsWith(QLatin1String("rows_written=0")))
      << refused.toStdString();
  EXPECT_TRUE(c.stop().contains(QLatin1String("APPLICATION version=G01.05")));
}
// One adapter named twice, in two forms, is one instrument: updated once,
// one line, one report object, and a success when it is exact.
TEST(CliUpdateAll, OneAdapterNamedTwiceIsOneInstrument) {
  QTemporaryDir dir;
  TSimProcess sim(QStringLiteral("TWICE1"), QStringLiteral("G01.03"));
  ASSERT_FALSE(sim.endpoint.isEmpty());
  const QString reportFile = dir.filePath(QStringLiteral("twice.json"));
  const TCliRun run = runCli(sim.endpoint, dir.path(),
                             {QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("TWICE1"),
                              QStringLiteral("--port"), QStringLiteral("USB:[TWICE1]"),
                              QStringLiteral("--report"), reportFile});
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
  EXPECT_EQ(run.out.count(QStringLiteral("TWICE1: ")), 1) << run.out.toStdString();
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("instruments=1\nfailed=0\nresult=OK\n")))
      << run.out.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("USB:[TWICE1] is named more than once")))
      << run.err.toStdString();
  QFile report(reportFile);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(report.readAll()).array().size(), 1);
  const QString state = sim.stop();
  EXPECT_TRUE(state.contains(QLatin1String("APPLICATION version=G01.05"))) << state.toStdString();
}

// A dry run of every adapter says what each found: the mode, rows and
// estimate it would take, and that nothing was written.
TEST(CliUpdateAll, ADryRunLineSaysWhatItFound) {
  QTemporaryDir dir;
  TSimProcess a(QStringLiteral("DRY1"), QStringLiteral("G01.03"));
  TSimProcess b(QStringLiteral("DRY2"), QStringLiteral("G01.04"));
  ASSERT_FALSE(a.endpoint.isEmpty() || b.endpoint.isEmpty());
  const TCliRun run =
      runCli(a.endpoint + QLatin1Char(',') + b.endpoint, dir.path(),
             {QStringLiteral("update"), QStringLiteral("--all"), QStringLiteral("--dry-run")});
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
  for (const char *serial : {"DRY1", "DRY2"}) {
    const QString line =
        run.out.section(QLatin1String(serial) + QStringLiteral(": "), 1).section(u'\n', 0, 0);
    EXPECT_TRUE(line.contains(QRegularExpression(
        QStringLiteral("mode=LIVE verified=none dry_run=yes rows=[1-9][0-9]* estimate_s=[0-9]+ result=OK "))))
        << serial << ": " << line.toStdString();
  }
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("instruments=2\nfailed=0\ndry_run=yes\nresult=OK\n")))
      << run.out.toStdString();
  for (TSimProcess *sim : {&a, &b})
    EXPECT_TRUE(sim->stop().endsWith(QLatin1String("rows_written=0")));
}
} // namespace
