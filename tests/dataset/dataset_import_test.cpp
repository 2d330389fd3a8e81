// The dataset import through ImportFile against the simulated instrument.
#include "dataset/dataset_export.h"
#include "dataset_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <set>

namespace {

class TDatasetImportTest : public TDatasetFixture {
protected:
  // A list exported from the instrument; then every value is changed, so an
  // import shows which ones it wrote back.
  QString exportedThenChanged(bool sealed) {
    const TDS_EXPORT_RESULT result = DS_ExportTo({true, true, true, true, sealed}, out.path());
    EXPECT_TRUE(result.ok);
    original = set().parameters();
    for (const SimParameter &p : original)
      set().setValue(p.code, p.value == p.min ? p.max : p.min);
    changed = set().parameters();
    shell.memo.clear();
    shell.sounds.clear();
    return result.path;
  }
  std::set<uint16_t> restoredCodes() {
    std::set<uint16_t> codes;
    const std::vector<SimParameter> now = set().parameters();
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i].value != changed[i].value)
        codes.insert(now[i].code);
    return codes;
  }
  std::vector<SimParameter> original;
  std::vector<SimParameter> changed;
};

struct TClassCase {
  const char *label;
  bool sealed;
  TDS_OPTIONS options;
  std::function<bool(const SimParameter &)> inClass;
};
void PrintTo(const TClassCase &c, std::ostream *out) { *out << c.label; }

bool isSetup(const SimParameter &p) {
  return p.code >= 1000 && p.code <= 9999 && (p.flags & 4) == 0 && !(p.code >= 1840 && p.code <= 1899) &&
         !(p.code >= 2100 && p.code <= 2399);
}
bool isCurve(const SimParameter &p) { return p.code >= 2100 && p.code <= 2399; }

class TDatasetImportClass : public TDatasetImportTest, public ::testing::WithParamInterface<TClassCase> {};

TEST_P(TDatasetImportClass, WritesExactlyItsClass) {
  const QString path = exportedThenChanged(GetParam().sealed);
  const TDS_IMPORT_RESULT result = DS_ImportFile(path, GetParam().options);
  EXPECT_TRUE(result.ran);
  EXPECT_TRUE(result.ok) << qPrintable(shell.memo.join(u'\n'));

  std::set<uint16_t> expected;
  int exportedRows = 0;
  for (const SimParameter &p : original) {
    if (p.code >= 1 && p.code <= 9999)
      ++exportedRows;
    if (GetParam().inClass(p) && (p.flags & PRM_LiveFlag) == 0)
      expected.insert(p.code);
  }
  EXPECT_EQ(restoredCodes(), expected);
  const std::vector<uint16_t> written = set().writtenCodes();
  EXPECT_EQ(std::set<uint16_t>(written.begin(), written.end()), expected);
  for (const SimParameter &p : set().parameters())
    if (expected.count(p.code) != 0) {
      const auto was =
          std::find_if(original.begin(), original.end(), [&](const auto &o) { return o.code == p.code; });
      EXPECT_EQ(p.value, was->value) << p.code;
    }
  EXPECT_EQ(result.imported, int(expected.size()));
  // Every row is listed and counted; live parameters as skipped.
  EXPECT_EQ(result.rows, exportedRows);
  EXPECT_EQ(result.imported + result.skipped, exportedRows);
  EXPECT_EQ(
      shell.memo.filter(QRegularExpression(QStringLiteral("^(changed  |unchanged|skipped  ) line "))).size(),
      exportedRows);
  EXPECT_EQ(set().importsEnded(), 1);
  EXPECT_EQ(shell.memo.constLast(), QStringLiteral("ImportFile \"%1\" OK").arg(path));
  EXPECT_TRUE(shell.memo.contains(QStringLiteral("result:OK")));
}

const TClassCase classCases[] = {
    {"SettingsFromSealedFile", true, DS_SettingsOptions(), isSetup},
    {"CurveFromSealedFile", true, DS_CurveOptions(), isCurve},
    {"SettingsFromPlainFile", false, DS_SettingsOptions(), isSetup},
    {"DroppedFileEveryOptionOff", false, TDS_OPTIONS{}, [](const SimParameter &) { return false; }},
};
INSTANTIATE_TEST_SUITE_P(Classes, TDatasetImportClass, ::testing::ValuesIn(classCases),
                         [](const ::testing::TestParamInfo<TClassCase> &p) {
                           return std::string(p.param.label);
                         });

TEST_F(TDatasetImportTest, TamperedSealedFileIsRefusedWithNothingWritten) {
  const QString path = exportedThenChanged(true);
  QStringList lines = readLines(path);
  QString &line = lines[3];
  line[10] = line[10] == u'A' ? u'B' : u'A';
  ASSERT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Ansi));

  const TDS_IMPORT_RESULT result = DS_ImportFile(path, DS_SettingsOptions());
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.ran);
  EXPECT_TRUE(set().writtenCodes().empty());
  EXPECT_EQ(set().importsEnded(), 0);
  // A changed Base64 letter breaks the seal or, where it opens, the checksum.
  ASSERT_EQ(shell.memo.size(), 4) << qPrintable(shell.memo.join(u'\n'));
  const QString why = shell.memo[0].mid(QStringLiteral("refused: ").size());
  EXPECT_TRUE(why.contains(QStringLiteral("does not hold")) || why.contains(QStringLiteral("does not match")))
      << qPrintable(why);
  EXPECT_EQ(shell.memo.mid(1),
            (QStringList{QStringLiteral("ImportFile \"%1\" FAILED").arg(path),
                         QStringLiteral("ERROR(511)=<file not accepted, %1, nothing imported>").arg(why),
                         QStringLiteral("result:FAIL")}));
  EXPECT_EQ(result.code, 511);
}

TEST_F(TDatasetImportTest, DryRunListsWhatItWouldWriteAndWritesNothing) {
  const QString path = exportedThenChanged(true);
  TDS_IMPORT_MODE dryRun;
  dryRun.dryRun = true;
  setImportMode(dryRun);
  const TDS_IMPORT_RESULT result = DS_ImportFile(path, DS_CurveOptions());
  EXPECT_TRUE(result.ok);
  EXPECT_GT(result.imported, 0);
  EXPECT_TRUE(set().writtenCodes().empty());
  EXPECT_EQ(set().importsEnded(), 0);
  EXPECT_TRUE(restoredCodes().empty());
  EXPECT_TRUE(backupFiles().isEmpty());
  const QStringList listed =
      shell.memo.filter(QRegularExpression(QStringLiteral("^(changed  |unchanged) line ")));
  EXPECT_EQ(listed.size(), result.imported);
  EXPECT_EQ(result.changed, result.imported) << "every value was changed after the export";
  EXPECT_FALSE(shell.memo.filter(QStringLiteral(": setup data, not part of this import")).isEmpty());
  const auto point =
      std::find_if(original.begin(), original.end(), [](const auto &p) { return p.code == 2100; });
  EXPECT_EQ(
      listed.filter(QStringLiteral(", PRM 2100 \"Curve point 1\": -20000 -> %1").arg(point->value)).size(), 1)
      << qPrintable(listed.join(u'\n'));
  EXPECT_TRUE(shell.memo.contains(QStringLiteral("objects that would change: %1").arg(result.changed)));
}

TEST_F(TDatasetImportTest, NoInstrumentPresentImportsNothingAndFails) {
  const QString path = exportedThenChanged(true);
  LINK_DeviceMonitor().state = LINK_Absent;
  const TDS_IMPORT_RESULT result = DS_ImportFile(path, DS_SettingsOptions());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(set().writtenCodes().empty());
  EXPECT_EQ(shell.memo, (QStringList{QStringLiteral("ImportFile \"%1\" OK").arg(path),
                                     QStringLiteral("ERROR(511)=<no instrument present, nothing imported>"),
                                     QStringLiteral("result:FAIL")}));
  EXPECT_EQ(shell.sounds, (std::vector<int>{SND_Success, SND_Failure}));
}

// Lines handed over as they are: the title in another case is no title, so
// rows count from the first line.
TEST_F(TDatasetImportTest, EveryBadRowIsNamedAndAListWithOneWritesNothing) {
  const QStringList lines{
      QStringLiteral("tmv480z PARAMETER LIST, serial=[480123]"),
      QStringLiteral("999,999,0x0000,1,\"1\",\"Too low\",\"\""),
      QString(),
      QStringLiteral("3,4711,0x0000,1,\"1\",\"Nowhere\",\"\""),
      QStringLiteral("4,1200,0x0000,5000,\"+500.0\",\"Temperature offset\",\"°C\""),
      QStringLiteral("5,1841,0x0000,7,\"7\",\"Gain\",\"\""),
      QStringLiteral("6,1600,0x1000,7,\"7\",\"Measured temperature\",\"\""),
      QStringLiteral("7,1201,0x0000,-3,\"-000.3\",\"Temperature trim, second\",\"°C\""),
  };
  const QStringList named{
      QStringLiteral("refused   line 1, value \"\": the row has 2 fields, a list row at least 6"),
      QStringLiteral("refused   line 2, value \"1\": the ID 999 lies outside 1000 ... 9999"),
      QStringLiteral("skipped   line 3: empty line"),
      QStringLiteral("refused   line 4, PRM 4711 \"Nowhere\", value \"1\": the instrument has no parameter "
                     "with this ID"),
      QStringLiteral("refused   line 5, PRM 1200 \"Temperature offset\", value \"5000\": above the maximum "
                     "1000 (100.0)"),
      QStringLiteral("skipped   line 6, PRM 1841 \"Gain\": calibration data, not part of this import"),
      QStringLiteral("skipped   line 7, PRM 1600 \"Measured temperature\": read-only"),
  };
  struct TRowsCase {
    bool skipBadRows;
    const char *last;
    int code;
    int32_t trim;
    QStringList counts;
  };
  const TRowsCase cases[] = {
      {false,
       "held back line 8, PRM 1201 \"Temperature trim\": -7 -> -3; not written, as rows of the list were "
       "refused",
       513,
       -7,
       {QStringLiteral("objects skipped: 3"), QStringLiteral("objects refused: 4"),
        QStringLiteral("objects held back: 1")}},
      {true,
       "changed   line 8, PRM 1201 \"Temperature trim\": -7 -> -3",
       514,
       -3,
       {QStringLiteral("objects imported: 1"), QStringLiteral("objects changed: 1"),
        QStringLiteral("objects skipped: 3"), QStringLiteral("objects refused: 4")}},
  };
  for (const TRowsCase &c : cases) {
    SCOPED_TRACE(c.code);
    set().setValue(1201, -7);
    shell.memo.clear();
    shell.sounds.clear();
    TDS_IMPORT_MODE mode;
    mode.skipBadRows = c.skipBadRows;
    setImportMode(mode);
    EXPECT_FALSE(DS_Import(lines, DS_SettingsOptions()));
    EXPECT_EQ(set().value(1201), c.trim);
    EXPECT_EQ(set().value(1200), 123);
    const qsizetype first = shell.memo.indexOf(named.constFirst());
    ASSERT_GE(first, 0) << qPrintable(shell.memo.join(u'\n'));
    EXPECT_EQ(shell.memo.mid(first, 8), named + QStringList{QLatin1String(c.last)});
    EXPECT_TRUE(shell.memo.contains(QStringLiteral("import was not fully successful")));
    EXPECT_EQ(shell.memo.filter(QStringLiteral("ERROR(%1)=<4 rows refused").arg(c.code)).size(), 1);
    const QStringList closing =
        QStringList{QStringLiteral("...DATASET IMPORT FINISHED"), QStringLiteral("rows of the list: 8")} +
        c.counts + QStringList{QStringLiteral("result:FAIL")};
    EXPECT_EQ(shell.memo.mid(shell.memo.size() - closing.size()), closing);
    EXPECT_EQ(shell.sounds.back(), SND_Failure);
    // The log names the rows too.
    EXPECT_TRUE(DEV_TestLogLines().contains(named[3])) << qPrintable(DEV_TestLogLines().join(u'\n'));
  }
  EXPECT_EQ(set().writtenCodes(), (std::vector<uint16_t>{1201}));
  EXPECT_EQ(set().importsEnded(), 2);
  EXPECT_EQ(backupFiles().size(), 1u) << "only the import that wrote saved a backup";
}
} // namespace
