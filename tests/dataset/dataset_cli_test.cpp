// korvanite-cli params, export and import as a technician runs them, against
// the simulated instrument behind a virtual adapter.
#include "sim_server.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TCliRun {
  int exitCode = -1;
  QStringList out;
  QString err;
  QString value(const char *key) const {
    const QString prefix = QLatin1String(key) + u'=';
    for (const QString &line : out)
      if (line.startsWith(prefix))
        return line.mid(prefix.size());
    return {};
  }
};

class TDatasetCliTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(server.start());
  }
  void TearDown() override { server.stop(); }

  TCliRun run(const QStringList &args) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"), server.endpoint());
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(KORVANITE_CLI_PATH), args);
    TCliRun result;
    if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit)
      return result;
    result.exitCode = cli.exitCode();
    result.out = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(cli.readAllStandardError());
    return result;
  }
  TCliRun exportList(const QStringList &extra = {}) {
    return run(QStringList{QStringLiteral("export"), QStringLiteral("--out"), dir.path()} + extra);
  }
  SimParameterSet &set() { return adapter.instrument().parameters(); }

  QTemporaryDir dir;
  SimAdapter adapter;
  SimServer server{adapter};
};

TEST_F(TDatasetCliTest, ParamsPrintsEveryParameterAsAListRow) {
  const TCliRun params = run({QStringLiteral("params")});
  ASSERT_EQ(params.exitCode, 0) << qPrintable(params.err);
  const size_t count = set().parameters().size();
  ASSERT_EQ(params.out.size(), qsizetype(1 + count + 2));
  EXPECT_EQ(params.out[0], QStringLiteral("Index,ID,Flags,Value_num,Value_txt,Name,Unit"));
  EXPECT_EQ(params.out[1], QStringLiteral("0,0,0x0000,1,\"00001\",\"Parameter set version\",\"\""));
  EXPECT_TRUE(params.out.contains(QStringLiteral("16,1500,0x0000,12500,\"12.500\",\"ОБЪЁМ ТРУБЫ\",\"m³\"")));
  EXPECT_EQ(params.value("objects"), QString::number(count));
  EXPECT_EQ(params.out.constLast(), QStringLiteral("result=OK"));
}

TEST_F(TDatasetCliTest, ExportSealedAndPlainThenImportTheCurve) {
  const TCliRun sealed = exportList();
  ASSERT_EQ(sealed.exitCode, 0) << qPrintable(sealed.err);
  EXPECT_TRUE(sealed.out.contains(QStringLiteral("DATASET EXPORT..."))) << "memo lines on stdout";
  EXPECT_EQ(sealed.value("objects"), QStringLiteral("46"));
  EXPECT_EQ(sealed.out.constLast(), QStringLiteral("result=OK"));
  const QString file = sealed.value("output");
  EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(dir.path()).absolutePath());

  const TCliRun plain = exportList({QStringLiteral("--plain")});
  ASSERT_EQ(plain.exitCode, 0);
  QFile plainFile(plain.value("output"));
  ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(plainFile.readLine().startsWith("TMV480Z parameter list, serial=[480123]"));

  set().setValue(2100, 777);
  set().setValue(1200, 777);
  const TCliRun dry =
      run({QStringLiteral("import"), file, QStringLiteral("--curve"), QStringLiteral("--dry-run")});
  ASSERT_EQ(dry.exitCode, 0) << qPrintable(dry.err);
  EXPECT_TRUE(dry.out.contains(QStringLiteral("would write PRM 2100 \"Curve point 1\": 777 -> -2000")));
  EXPECT_EQ(dry.value("would_import"), QStringLiteral("25"));
  EXPECT_EQ(dry.value("imported"), QString()) << "a dry run claims no import";
  EXPECT_TRUE(dry.out.filter(QStringLiteral("objects imported")).isEmpty());
  EXPECT_TRUE(dry.out.contains(QStringLiteral("objects that would be imported: 25")));
  EXPECT_TRUE(set().writtenCodes().empty());

  const TCliRun curve = run({QStringLiteral("import"), file, QStringLiteral("--curve")});
  ASSERT_EQ(curve.exitCode, 0) << qPrintable(curve.err);
  EXPECT_EQ(curve.value("imported"), QStringLiteral("25"));
  EXPECT_EQ(curve.value("skipped"), QStringLiteral("19"));
  EXPECT_EQ(curve.out.constLast(), QStringLiteral("result=OK"));
  EXPECT_EQ(set().value(2100), -2000);
  EXPECT_EQ(set().value(1200), 777) << "setup data is not part of the curve";
  EXPECT_EQ(set().writtenCodes().size(), 25u);
}

TEST_F(TDatasetCliTest, SilentInstrumentMidExportGivesFailAndNoFile) {
  set().goSilentAfter(3);
  const TCliRun failed = exportList();
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.value("output"), QString());
  EXPECT_EQ(failed.out.constLast(), QStringLiteral("result=FAIL"));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

struct TUsageCase {
  const char *label;
  QStringList args;
  int exitCode;
  const char *err;
};
void PrintTo(const TUsageCase &c, std::ostream *out) { *out << c.label; }

class TDatasetCliUsage : public TDatasetCliTest, public ::testing::WithParamInterface<TUsageCase> {};

TEST_P(TDatasetCliUsage, ExitsWithItsStatus) {
  const TCliRun result = run(GetParam().args);
  EXPECT_EQ(result.exitCode, GetParam().exitCode);
  EXPECT_TRUE(result.err.contains(QLatin1String(GetParam().err))) << qPrintable(result.err);
}

const TUsageCase usageCases[] = {
    {"ImportWithoutClass",
     {QStringLiteral("import"), QStringLiteral("x.txt")},
     2,
     "give one of --settings and --curve"},
    {"ImportWithBothClasses",
     {QStringLiteral("import"), QStringLiteral("x.txt"), QStringLiteral("--curve"),
      QStringLiteral("--settings")},
     2,
     "give one of"},
    {"ImportWithoutFile",
     {QStringLiteral("import"), QStringLiteral("--curve")},
     2,
     "usage: korvanite-cli import"},
    {"ExportStrayArgument",
     {QStringLiteral("export"), QStringLiteral("now")},
     2,
     "usage: korvanite-cli export"},
    {"ParamsUnknownOption", {QStringLiteral("params"), QStringLiteral("--fast")}, 2, "Unknown option"},
    {"ImportMissingFile",
     {QStringLiteral("import"), QStringLiteral("/nonexistent/TMV480Z_PRM_x.txt"),
      QStringLiteral("--settings")},
     1,
     ""},
    {"UnknownPort",
     {QStringLiteral("params"), QStringLiteral("--port"), QStringLiteral("USB:[NOSUCH]")},
     1,
     "cannot open \"USB:[NOSUCH]\""},
};
INSTANTIATE_TEST_SUITE_P(Cli, TDatasetCliUsage, ::testing::ValuesIn(usageCases),
                         [](const ::testing::TestParamInfo<TUsageCase> &p) {
                           return std::string(p.param.label);
                         });

} // namespace
