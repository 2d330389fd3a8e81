// The parameter list export against the simulated instrument's parameter set.
#include "dataset/dataset_export.h"
#include "dataset_fixture.h"
#include "foundation/ansi.h"
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "foundation/seal.h"

#include <QDateTime>

namespace {
// The two differ in the last option only: with it the list is sealed, given a checksum and wrapped
// in Base64, without it the file can be read as text.
constexpr TDS_OPTIONS everything{true, true, true, true, true};
constexpr TDS_OPTIONS plain{true, true, true, true, false};

using TDatasetExportTest = TDatasetFixture;

// Builds the expected rows from the simulator's own parameters, not from a stored list, and then
// checks a few complete rows, the memo, the sound and the progress.
TEST_F(TDatasetExportTest, PlainListMatchesTheInstrumentRowForRow) {
  const TDS_EXPORT_RESULT result = DS_ExportTo(plain, out.path());
  ASSERT_TRUE(result.ok);
  const QStringList lines = readLines(result.path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("TMV480Z parameter list, serial=[480123]"));
  EXPECT_EQ(lines[1], QStringLiteral("Index,ID,Flags,Value_num,Value_txt,Name,Unit"));

  // Every code from 1 to 9999 in the instrument's order; 0 and 10000+ never.
  // Live values change, so their value text is not compared.
  QStringList expected;
  const std::vector<SimParameter> all = set().parameters();
  // The index counts all parameters, including those left out of the list, so the first column can
  // have gaps and does not number the rows.
  for (size_t i = 0; i < all.size(); ++i) {
    const SimParameter &p = all[i];
    if (p.code < 1 || p.code > 9999)
      continue;
    // Four upper-case hex digits with leading zeros, so flags of 0 read 0000.
    const QString flags = QString::number(p.flags, 16).toUpper().rightJustified(4, u'0');
    // Builds only the start of a row, up to the number, or up to the opening quote of the name if
    // the simulator gives a value text. For code 1200 that is 4,1200,0x0000,123,"+012.3"," and the
    // comparison below therefore uses startsWith.
    QString row = QStringLiteral("%1,%2,0x%3,%4,").arg(i).arg(p.code).arg(flags).arg(p.value);
    if (!p.shown.isEmpty())
      row += u'"' + p.shown + QStringLiteral("\",\"");
    expected.append(row);
  }
  const QStringList rows = lines.mid(2);
  ASSERT_EQ(rows.size(), expected.size());
  EXPECT_EQ(result.objects, expected.size());
  for (qsizetype i = 0; i < rows.size(); ++i)
    EXPECT_TRUE(rows[i].startsWith(expected[i])) << qPrintable(rows[i]) << " vs " << qPrintable(expected[i]);
  // Names and units as written: the instrument's signs, Cyrillic outside the code page.
  EXPECT_TRUE(rows.contains(QStringLiteral("4,1200,0x0000,123,\"+012.3\",\"Temperature offset\",\"°C\"")));
  EXPECT_TRUE(rows.contains(QStringLiteral("9,1300,0x0000,0,\"Halle3Süd\",\"Location\",\"\"")));
  // This value text has quotes of its own. They are written undoubled inside the field's quotes,
  // so a strict CSV reader would not read the field this way.
  EXPECT_TRUE(rows.contains(QStringLiteral("12,1400,0x0000,3,\"\"Liter\"\",\"Volume unit\",\"\"")));
  // Each letter the code page lacks becomes one question mark, so two words of five letters keep
  // their lengths and the space between them.
  EXPECT_TRUE(rows.contains(QStringLiteral("16,1500,0x0000,12500,\"12.500\",\"????? ?????\",\"m³\"")));

  // The whole memo is compared, so an added, missing or reordered line fails the test.
  EXPECT_EQ(shell.memo,
            (QStringList{QStringLiteral("DATASET EXPORT..."), QStringLiteral("...DATASET EXPORT FINISHED"),
                         QStringLiteral("objects exported: %1").arg(expected.size()),
                         QStringLiteral("objects left out: %1 of %2 read (ID codes outside 1..9999)")
                             .arg(all.size() - size_t(expected.size()))
                             .arg(all.size()),
                         QStringLiteral("path=\"%1/\"").arg(out.path()),
                         QStringLiteral("file=\"%1\"").arg(QFileInfo(result.path).fileName()),
                         QStringLiteral("result:OK")}));
  EXPECT_EQ(shell.sounds, std::vector<int>{SND_Success});
  EXPECT_EQ(shell.remembered, result.path);
  // The progress counts what read= counts: every parameter read.
  EXPECT_EQ(shell.progressMaximum, int(all.size()));
  EXPECT_EQ(shell.progressLast, shell.progressMaximum);
}

// Undoes the export's layers from the outside in: Base64 first, then the seal, then the checksum.
// The first SEAL_Open must fail, which shows that the Base64 layer is really there.
TEST_F(TDatasetExportTest, SealedListOpensOnlyAfterBase64AndVerifies) {
  const TDS_EXPORT_RESULT sealed = DS_ExportTo(everything, out.path());
  ASSERT_TRUE(sealed.ok);
  QStringList lines = readLines(sealed.path);
  EXPECT_FALSE(SEAL_Open(lines, SEAL_DatasetKey())) << "wrapped in Base64";
  B64_DecodeText(lines);
  ASSERT_TRUE(SEAL_Open(lines, SEAL_DatasetKey()));
  // The Cyrillic name is stored as the code page allows, and the checksum covers that.
  EXPECT_TRUE(CHK_Verify(lines, CHK_SEED_DATASET));
  EXPECT_TRUE(lines.constFirst().startsWith(QStringLiteral("TMV480Z parameter list, serial=[480123]")));
  EXPECT_TRUE(lines.constLast().startsWith(QStringLiteral("CheckSum=<")));
  // The title and the column header, one line for each exported object, and the checksum line at
  // the end.
  EXPECT_EQ(lines.size(), 2 + sealed.objects + 1);
}

// Runs its tests with the code page of a Russian locale, in which the Cyrillic name can be stored.
class TDatasetCyrillicTest : public TDatasetExportTest {
protected:
  void SetUp() override {
    TDatasetExportTest::SetUp();
    ASSERT_TRUE(ANSI_SetCodePage(ANSI_CodePageFor(QLocale(QStringLiteral("ru_RU")))));
  }
  void TearDown() override {
    // The code page is set outside the fixture and would outlast the test, so it is put back for
    // the tests that follow.
    ANSI_SetCodePage(1252);
    TDatasetExportTest::TearDown();
  }
  // The reverse of the row in the plain list test: the Cyrillic name survives, while the raised 3
  // of the unit is not in Windows-1251 and becomes a question mark.
  const QString row = QString::fromUtf8("16,1500,0x0000,12500,\"12.500\",\"ОБЪЁМ ТРУБЫ\",\"m?\"");
};

TEST_F(TDatasetCyrillicTest, PlainListKeepsTheNameInWindows1251AndImportsAgain) {
  const TDS_EXPORT_RESULT result = DS_ExportTo(plain, out.path());
  ASSERT_TRUE(result.ok);
  QFile file(result.path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Looks at the raw bytes of the file. Reading it back with readLines alone would not show which
  // encoding was written.
  EXPECT_TRUE(file.readAll().contains("\"\xCE\xC1\xDA\xA8\xCC \xD2\xD0\xD3\xC1\xDB\"")) << "1251 bytes";
  EXPECT_TRUE(readLines(result.path).contains(row));
  const TDS_IMPORT_RESULT imported = DS_ImportFile(result.path, DS_SettingsOptions());
  EXPECT_TRUE(imported.ran);
  EXPECT_TRUE(imported.ok);
}

TEST_F(TDatasetCyrillicTest, SealedListVerifiesWithTheNameAndImportsAgain) {
  const TDS_EXPORT_RESULT result = DS_ExportTo(everything, out.path());
  ASSERT_TRUE(result.ok);
  QStringList lines = readLines(result.path);
  B64_DecodeText(lines);
  ASSERT_TRUE(SEAL_Open(lines, SEAL_DatasetKey()));
  // Verified on the lines after unsealing, so the checksum must agree with the Cyrillic text as it
  // was read back.
  EXPECT_TRUE(CHK_Verify(lines, CHK_SEED_DATASET));
  EXPECT_TRUE(lines.contains(row));
  const TDS_IMPORT_RESULT imported = DS_ImportFile(result.path, DS_SettingsOptions());
  EXPECT_TRUE(imported.ran) << qPrintable(shell.memo.join(u'\n'));
  EXPECT_TRUE(imported.ok);
}

TEST_F(TDatasetExportTest, TwoExportsInOneSecondGetLettersAAndB) {
  // Retried when the two happen to straddle a second.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Each attempt needs an empty folder, as files left from the one before could already hold the
    // letters A and B.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    const QString first = QFileInfo(DS_ExportTo(everything, out.path()).path).fileName();
    const QString second = QFileInfo(DS_ExportTo(everything, out.path()).path).fileName();
    // 27 characters are the prefix of 13 and the time stamp of 14 digits. If they differ, the
    // second changed between the exports, both names may end in A, and the pair proves nothing.
    if (first.left(27) != second.left(27))
      continue;
    EXPECT_TRUE(first.startsWith(QStringLiteral("TMV480Z_PRM__")));
    EXPECT_EQ(first.size(), 13 + 14 + 1 + 4);
    EXPECT_TRUE(first.endsWith(QStringLiteral("A.txt"))) << qPrintable(first);
    EXPECT_TRUE(second.endsWith(QStringLiteral("B.txt"))) << qPrintable(second);
    return;
  }
  FAIL() << "every pair straddled a second";
}

struct TSilentCase {
  const char *label;
  int answers; // parameter requests answered before the instrument goes silent
  const char *error;
};
void PrintTo(const TSilentCase &c, std::ostream *out) { *out << c.label; }

class TDatasetExportFailure : public TDatasetFixture, public ::testing::WithParamInterface<TSilentCase> {};

// Cuts the instrument off at different points of the export. Each time the result must be empty,
// no file may be left in the folder, and the memo must end with the error followed by result:FAIL.
TEST_P(TDatasetExportFailure, SilentInstrumentGivesFailAndNoFile) {
  set().goSilentAfter(GetParam().answers);
  const TDS_EXPORT_RESULT result = DS_ExportTo(everything, out.path());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.path.isEmpty());
  EXPECT_EQ(result.objects, 0);
  EXPECT_TRUE(outFiles().isEmpty()) << qPrintable(outFiles().join(u' '));
  ASSERT_GE(shell.memo.size(), 2);
  // The error is the last line but one, directly before the result; the size check above keeps
  // this index valid.
  EXPECT_TRUE(shell.memo[shell.memo.size() - 2].startsWith(QLatin1String(GetParam().error)))
      << qPrintable(shell.memo.join(u'\n'));
  EXPECT_EQ(shell.memo.constLast(), QStringLiteral("result:FAIL"));
  // A job that failed never says it finished.
  EXPECT_EQ(shell.memo.filter(QStringLiteral("FINISHED")), QStringList())
      << qPrintable(shell.memo.join(u'\n'));
  EXPECT_EQ(shell.sounds, std::vector<int>{SND_Failure});
  EXPECT_TRUE(shell.remembered.isEmpty());
  // A span cut short claims no parameter it did not read.
  if (shell.progressMaximum >= 0) {
    EXPECT_LT(shell.progressLast, shell.progressMaximum);
  }
}

// With no answer or only one the export fails before any descriptor is transferred. With three it
// fails during the transfer, and the expected text stops before the index because only the start
// of the line is compared.
const TSilentCase silentCases[] = {
    {"NoSerialNumber", 0, "ERROR(501)=<"},
    {"NoCount", 1, "ERROR(501)=<"},
    {"MidTransfer", 3, "ERROR(503)=<no answer to the descriptor request at index "},
};
INSTANTIATE_TEST_SUITE_P(Silent, TDatasetExportFailure, ::testing::ValuesIn(silentCases),
                         [](const ::testing::TestParamInfo<TSilentCase> &p) {
                           return std::string(p.param.label);
                         });

// A reply whose last descriptor is cut short ends the export there: the
// descriptors behind it were never read and are not written as empty rows.
TEST_F(TDatasetFixture, DescriptorReplyCutShortGivesFailAndNoFile) {
  set().cutDescriptorRepliesBy(1);
  const TDS_EXPORT_RESULT result = DS_ExportTo(everything, out.path());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(outFiles().isEmpty()) << qPrintable(outFiles().join(u' '));
  // Exactly one error line: the first short reply ends the job, and no further requests add errors
  // of their own.
  EXPECT_EQ(shell.memo.filter(QStringLiteral("ERROR(503)=<")).size(), 1)
      << qPrintable(shell.memo.join(u'\n'));
  EXPECT_EQ(shell.memo.constLast(), QStringLiteral("result:FAIL"));
}

TEST_F(TDatasetExportTest, FileThatCannotBeWrittenIsAFail) {
  // Every name the next seconds can take is a folder already.
  const QDateTime now = QDateTime::currentDateTime();
  // An export takes its name from the current second and a letter, so 26 folders for each of ten
  // seconds, 260 in all, block every name as long as the export starts and picks its name within
  // that time.
  for (int second = 0; second < 10; ++second)
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      QDir(out.path())
          .mkpath(QStringLiteral("TMV480Z_PRM__") +
                  now.addSecs(second).toString(QStringLiteral("yyyyMMddHHmmss")) + QChar(letter) +
                  QStringLiteral(".txt"));
  const TDS_EXPORT_RESULT result = DS_ExportTo(everything, out.path());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(shell.memo.contains(QStringLiteral("result:FAIL")));
  // One error line for the whole export, not one for each name that was tried.
  EXPECT_TRUE(shell.memo.filter(QStringLiteral("ERROR(504)=<cannot write")).size() == 1);
  EXPECT_EQ(shell.sounds, std::vector<int>{SND_Failure});
}
} // namespace
