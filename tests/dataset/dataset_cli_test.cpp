// korvanite-cli params, export and import as a technician runs them, against
// the simulated instrument behind a virtual adapter.
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "foundation/seal.h"
#include "foundation/textfile.h"
#include "sim_server.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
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

// Python's csv module reads the table: one list of fields per record.
QList<QStringList> readCsv(const QStringList &lines) {
  QProcess python;
  python.start(
      QStringLiteral("python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import csv, json, sys; print(json.dumps(list(csv.reader(sys.stdin, strict=True))))")});
  python.write((lines.join(u'\n') + u'\n').toUtf8());
  python.closeWriteChannel();
  EXPECT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QList<QStringList> records;
  for (const QJsonValue &record : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    QStringList fields;
    for (const QJsonValue &field : record.toArray())
      fields.append(field.toString());
    records.append(fields);
  }
  return records;
}

TEST_F(TDatasetCliTest, ParamsPrintsCsvThatACsvReaderReadsBack) {
  const TCliRun params = run({QStringLiteral("params")});
  ASSERT_EQ(params.exitCode, 0) << qPrintable(params.err);
  const std::vector<SimParameter> all = set().parameters();
  ASSERT_EQ(params.out.size(), qsizetype(1 + all.size())) << "the table alone on stdout";
  EXPECT_TRUE(params.err.contains(QStringLiteral("objects=%1\nresult=OK").arg(all.size())))
      << qPrintable(params.err);

  const QList<QStringList> records = readCsv(params.out);
  ASSERT_EQ(records.size(), qsizetype(1 + all.size()));
  EXPECT_EQ(records[0],
            QStringLiteral("Index,ID,Flags,Value_num,Value_txt,Name,Unit,Minimum,Maximum,Decimals,Read_only")
                .split(u','));
  for (size_t i = 0; i < all.size(); ++i) {
    const QStringList &fields = records[qsizetype(i + 1)];
    ASSERT_EQ(fields.size(), 11) << i;
    EXPECT_EQ(fields[1], QString::number(all[i].code));
    EXPECT_EQ(fields[3], QString::number(all[i].value));
    EXPECT_EQ(fields[7], QString::number(all[i].min));
    EXPECT_EQ(fields[8], QString::number(all[i].max));
    EXPECT_EQ(fields[10], (all[i].flags & 0x1000) != 0 ? QStringLiteral("yes") : QStringLiteral("no"));
  }
  const auto row = [&](const char *code) {
    for (const QStringList &fields : records)
      if (fields[1] == QLatin1String(code))
        return fields;
    return QStringList();
  };
  EXPECT_EQ(row("1400").mid(4), (QStringList{QStringLiteral("Liter"), QStringLiteral("Volume unit"),
                                             QString(), QStringLiteral("0"), QStringLiteral("3"),
                                             QStringLiteral("0"), QStringLiteral("no")}))
      << "a choice's text without the list's quotes";
  EXPECT_EQ(
      row("1500").mid(4),
      (QStringList{QStringLiteral("12.500"), QString::fromUtf8("ОБЪЁМ ТРУБЫ"), QString::fromUtf8("m³"),
                   QStringLiteral("0"), QStringLiteral("99999"), QStringLiteral("3"), QStringLiteral("no")}));
  EXPECT_EQ(row("1600").mid(7), (QStringList{QStringLiteral("-400"), QStringLiteral("1250"),
                                             QStringLiteral("1"), QStringLiteral("yes")}));
  EXPECT_TRUE(params.out.filter(QStringLiteral("\"\"\"")).isEmpty()) << "no doubled quotes";
}

TEST_F(TDatasetCliTest, ParamsAsTabSeparatedValuesWithTheSummaryAfterThem) {
  const TCliRun params =
      run({QStringLiteral("params"), QStringLiteral("--tsv"), QStringLiteral("--summary")});
  ASSERT_EQ(params.exitCode, 0) << qPrintable(params.err);
  const size_t count = set().parameters().size();
  ASSERT_EQ(params.out.size(), qsizetype(1 + count + 2));
  EXPECT_EQ(params.out[0],
            QStringLiteral("Index\tID\tFlags\tValue_num\tValue_txt\tName\tUnit\tMinimum\tMaximum\t"
                           "Decimals\tRead_only"));
  EXPECT_EQ(params.out[1],
            QStringLiteral("0\t0\t0x0000\t1\t00001\tParameter set version\t\t0\t65535\t0\tno"));
  EXPECT_TRUE(params.out.contains(QStringLiteral("12\t1400\t0x0000\t3\tLiter\tVolume unit\t\t0\t3\t0\tno")));
  EXPECT_TRUE(params.out.contains(
      QStringLiteral("7\t1211\t0x0000\t1234\t12.34\tWarning limit\tm³/h\t0\t5000\t2\tno")));
  EXPECT_EQ(params.value("objects"), QString::number(count));
  EXPECT_EQ(params.out.constLast(), QStringLiteral("result=OK"));
}

TEST_F(TDatasetCliTest, ExportSealedAndPlainThenImportTheCurve) {
  const TCliRun sealed = exportList();
  ASSERT_EQ(sealed.exitCode, 0) << qPrintable(sealed.err);
  EXPECT_TRUE(sealed.out.contains(QStringLiteral("DATASET EXPORT..."))) << "memo lines on stdout";
  EXPECT_EQ(sealed.value("objects"), QStringLiteral("47"));
  // Counts that agree with params: what was read, and what has no place in a list.
  EXPECT_EQ(sealed.value("read"), QString::number(set().parameters().size()));
  EXPECT_EQ(sealed.value("left_out"), QStringLiteral("3"));
  EXPECT_TRUE(
      sealed.out.contains(QStringLiteral("objects left out: 3 of 50 read (ID codes outside 1..9999)")));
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
  EXPECT_EQ(dry.out.filter(QStringLiteral(", PRM 2100 \"Curve point 1\": 777 -> -2000")).size(), 1);
  EXPECT_EQ(
      dry.out.filter(QStringLiteral(", PRM 1200 \"Temperature offset\": setup data, not part of this import"))
          .size(),
      1);
  EXPECT_EQ(dry.out.filter(QRegularExpression(QStringLiteral("^(changed  |unchanged) line "))).size(), 25);
  EXPECT_EQ(dry.value("would_import"), QStringLiteral("25"));
  EXPECT_EQ(dry.value("changed"), QStringLiteral("1"));
  EXPECT_EQ(dry.value("backup"), QString()) << "a dry run saves none";
  EXPECT_EQ(dry.value("imported"), QString()) << "a dry run claims no import";
  EXPECT_TRUE(dry.out.filter(QStringLiteral("objects imported")).isEmpty());
  EXPECT_TRUE(dry.out.contains(QStringLiteral("objects that would be imported: 25")));
  EXPECT_TRUE(set().writtenCodes().empty());

  const TCliRun curve = run({QStringLiteral("import"), file, QStringLiteral("--curve")});
  ASSERT_EQ(curve.exitCode, 0) << qPrintable(curve.err);
  EXPECT_EQ(curve.value("imported"), QStringLiteral("25"));
  EXPECT_EQ(curve.value("changed"), QStringLiteral("1"));
  EXPECT_EQ(curve.value("skipped"), QStringLiteral("22"));
  EXPECT_EQ(curve.value("refused"), QStringLiteral("0"));
  EXPECT_EQ(curve.out.constLast(), QStringLiteral("result=OK"));
  // The settings as they were, in the Dataset folder beside the tool.
  const QString backup = curve.value("backup");
  EXPECT_TRUE(QFileInfo(backup).isFile()) << qPrintable(backup);
  EXPECT_EQ(QFileInfo(backup).dir().dirName(), QStringLiteral("Dataset"));
  QFile::remove(backup);
  QDir().rmdir(QFileInfo(backup).absolutePath());
  EXPECT_EQ(set().value(2100), -2000);
  EXPECT_EQ(set().value(1200), 777) << "setup data is not part of the curve";
  EXPECT_EQ(set().writtenCodes().size(), 25u);
}

// A technician's edit of an exported plain list: a value that is no number
// stops the import with every row named; told to, the tool writes the rest.
TEST_F(TDatasetCliTest, AnEditedListIsCheckedBeforeAnythingIsWritten) {
  const TCliRun plain = exportList({QStringLiteral("--plain")});
  ASSERT_EQ(plain.exitCode, 0) << qPrintable(plain.err);
  QStringList lines;
  ASSERT_TRUE(TXT_ReadFile(plain.value("output"), lines));
  const auto edit = [&](const char *code, const char *from, const char *to) {
    for (QString &line : lines)
      if (line.section(u',', 1, 1) == QLatin1String(code))
        line.replace(QLatin1String(from), QLatin1String(to));
  };
  edit("3001", ",60,", ",abc,");
  edit("1211", ",1234,\"12.34\",", ",1250,\"12.50\",");
  const QString file = dir.filePath(QStringLiteral("TMV480Z_PRM_edited.txt"));
  ASSERT_TRUE(TXT_WriteFile(file, lines, TTextEncoding::Ansi));
  const QStringList import{QStringLiteral("import"), file, QStringLiteral("--settings"),
                           QStringLiteral("--no-backup")};

  const TCliRun refused = run(import);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.value("code"), QStringLiteral("513"));
  EXPECT_EQ(refused.value("message"), QStringLiteral("1 row refused, nothing written"));
  EXPECT_EQ(refused.out.filter(QStringLiteral("refused   line ")).size(), 1);
  EXPECT_EQ(
      refused.out.filter(QStringLiteral(", PRM 3001 \"Display contrast\", value \"abc\": not a whole number"))
          .size(),
      1)
      << qPrintable(refused.out.join(u'\n'));
  EXPECT_EQ(refused.value("imported"), QStringLiteral("0"));
  EXPECT_NE(refused.value("held_back").toInt(), 0);
  EXPECT_TRUE(set().writtenCodes().empty());

  const TCliRun dry = run(import + QStringList{QStringLiteral("--dry-run")});
  EXPECT_EQ(dry.exitCode, 1);
  EXPECT_EQ(dry.out.filter(QStringLiteral("refused   line ")),
            refused.out.filter(QStringLiteral("refused   line ")))
      << "the dry run's words";

  const TCliRun skipping = run(import + QStringList{QStringLiteral("--skip-bad-rows")});
  EXPECT_EQ(skipping.exitCode, 1);
  EXPECT_EQ(skipping.value("code"), QStringLiteral("514"));
  EXPECT_EQ(skipping.value("changed"), QStringLiteral("1"));
  EXPECT_EQ(skipping.value("backup"), QString()) << "--no-backup";
  EXPECT_EQ(set().value(3001), 60);
  EXPECT_EQ(set().value(1211), 1250);
}

// The counts add up to the rows, the progress counts what the summary
// counts, and a list edited as the man page says imports alike the first
// and the second time: the number written, the value text named in a
// warning.
TEST_F(TDatasetCliTest, CountsAddUpAndAnEditedListImportsAlikeTheSecondTime) {
  const TCliRun plain = exportList({QStringLiteral("--plain")});
  ASSERT_EQ(plain.exitCode, 0) << qPrintable(plain.err);
  EXPECT_TRUE(plain.err.contains(QStringLiteral("%1 of %1 done").arg(plain.value("read"))))
      << "the progress counts what read= counts\n"
      << qPrintable(plain.err);
  QStringList lines;
  ASSERT_TRUE(TXT_ReadFile(plain.value("output"), lines));
  for (QString &line : lines)
    if (line.section(u',', 1, 1) == QLatin1String("3001"))
      line.replace(QStringLiteral(",60,\"060\","), QStringLiteral(",70,\"060\","));
  const QString file = dir.filePath(QStringLiteral("TMV480Z_PRM_edited.txt"));
  ASSERT_TRUE(TXT_WriteFile(file, lines, TTextEncoding::Ansi));
  const int rows = int(lines.size()) - 2;

  for (const char *use : {"first", "second"}) {
    SCOPED_TRACE(use);
    const TCliRun imported =
        run({QStringLiteral("import"), file, QStringLiteral("--settings"), QStringLiteral("--no-backup")});
    ASSERT_EQ(imported.exitCode, 0) << qPrintable(imported.out.join(u'\n'));
    EXPECT_EQ(imported.value("rows").toInt(), rows);
    EXPECT_EQ(imported.value("imported").toInt() + imported.value("skipped").toInt() +
                  imported.value("refused").toInt() + imported.value("held_back").toInt(),
              rows);
    EXPECT_EQ(
        imported.value("imported").toInt(),
        imported.out.filter(QRegularExpression(QStringLiteral("^(changed  |unchanged|failed   ) line ")))
            .size());
    EXPECT_EQ(imported.value("changed"), QLatin1String(use) == QLatin1String("first") ? "1" : "0");
    EXPECT_EQ(imported.value("warned"), QStringLiteral("1"));
    EXPECT_EQ(
        imported.out.filter(QStringLiteral("PRM 3001 \"Display contrast\""))
            .filter(QStringLiteral("; warning: the value text \"060\" is not the number 70, which shows as "
                                   "\"070\"; the number is written"))
            .size(),
        1)
        << qPrintable(imported.out.join(u'\n'));
    EXPECT_EQ(set().value(3001), 70);
  }
}

// A folder named for the export must exist: a mistyped one is not made.
TEST_F(TDatasetCliTest, ExportIntoAFolderThatDoesNotExistIsRefused) {
  const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
  const TCliRun refused = run({QStringLiteral("export"), QStringLiteral("--out"), missing});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.value("code"), QStringLiteral("950"));
  EXPECT_EQ(refused.value("message"), QStringLiteral("no folder \"%1\", nothing read").arg(missing));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no")))) << "no folder tree made";
}

TEST_F(TDatasetCliTest, AFailedImportSaysWhy) {
  const auto write = [&](const char *name, const QStringList &lines) {
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Ansi));
    return path;
  };
  // A list whose row was changed after its checksum was taken, then sealed.
  QStringList changed{QStringLiteral("TMV480Z parameter list, serial=[480123]"),
                      QStringLiteral("Index,ID,Flags,Value_num,Value_txt,Name,Unit"),
                      QStringLiteral("4,1200,0x0000,123,\"+012.3\",\"Temperature offset\",\"C\"")};
  CHK_Append(changed, CHK_SEED_DATASET);
  changed[2].replace(QStringLiteral(",123,"), QStringLiteral(",999,"));
  SEAL_Text(changed, SEAL_DatasetKey());
  B64_EncodeText(changed);
  const QString folder = dir.filePath(QStringLiteral("TMV480Z_PRM_folder.txt"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::pair<QString, const char *> cases[] = {
      {dir.filePath(QStringLiteral("TMV480Z_PRM_missing.txt")), "no such file"},
      {folder, "not a regular file"},
      {write("TMV480Z_PRM_list.csv", {QStringLiteral("TMV480Z parameter list")}), "not a .txt or .hex file"},
      {write("notes.txt", {QStringLiteral("shopping list")}),
       "neither a parameter list nor firmware, plain or sealed"},
      {write("changed.txt", changed), "the checksum does not match"},
  };
  for (const auto &[file, why] : cases) {
    SCOPED_TRACE(why);
    const TCliRun result = run({QStringLiteral("import"), file, QStringLiteral("--settings")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.value("code"), QStringLiteral("511"));
    EXPECT_TRUE(
        result.value("message").startsWith(QStringLiteral("file not accepted, ") + QLatin1String(why)))
        << qPrintable(result.value("message"));
    EXPECT_EQ(result.out.filter(QStringLiteral("refused: ") + QLatin1String(why)).size(), 1);
  }
  EXPECT_TRUE(set().writtenCodes().empty());
}

TEST_F(TDatasetCliTest, SilentInstrumentMidExportGivesFailAndNoFile) {
  set().goSilentAfter(3);
  const TCliRun failed = exportList();
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.value("output"), QString());
  EXPECT_EQ(failed.value("result"), QStringLiteral("FAIL"));
  EXPECT_EQ(failed.value("code"), QStringLiteral("503"));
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
