#include "foundation/files.h"
#include "foundation/platform.h"
#include "foundation/version_record.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void touch(const QString &path, const QByteArray &content = "x") {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

TEST(FileNames, SafeStripAndBaseName) {
  EXPECT_EQ(FIL_SafeName("/out", "a:b/c", ".txt"), QStringLiteral("/out/abc.txt"));
  EXPECT_EQ(FIL_SafeName("/o*u?t/", "x<y>|\"z", ""), QStringLiteral("/out/xyz"));
  EXPECT_EQ(FIL_StripExt("/my.dir/file"), QStringLiteral("/my"));
  EXPECT_EQ(FIL_StripExt("noext"), QStringLiteral("noext"));
  EXPECT_EQ(SYS_AppBaseName("/x/Tool12.exe"), QStringLiteral("Tool"));
  EXPECT_EQ(SYS_AppBaseName("/x/7.exe"), QStringLiteral("7"));
  EXPECT_EQ(SYS_AppBaseName("/x/Korvanite"), QStringLiteral("Korvanite"));
}

TEST(FileNames, UniqueNameCountsUpWithinOneSecondAndCreatesNothing) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("Dataset");
  const QString first = FIL_UniqueName(dir.path(), folder, ".txt", "TMV480Z_PRM");
  EXPECT_FALSE(QFile::exists(first));
  touch(first);
  const QString second = FIL_UniqueName(dir.path(), folder, ".txt", "TMV480Z_PRM");
  const QRegularExpression shape(QStringLiteral("/Dataset/TMV480Z_PRM_\\d{14}([A-Z])\\.txt$"));
  const auto a = shape.match(first), b = shape.match(second);
  ASSERT_TRUE(a.hasMatch() && b.hasMatch()) << first.toStdString() << second.toStdString();
  EXPECT_EQ(a.captured(1), QStringLiteral("A"));
  // Same second: B; a new second starts again at A.
  EXPECT_TRUE(b.captured(1) == QStringLiteral("B") || first.chopped(5) != second.chopped(5));
}

TEST(FileFolders, FindFilesMatchesWindowsMasksDepthAndLimit) {
  QTemporaryDir dir;
  touch(dir.filePath("TMV480Z_FIRMWARE_G12.TXT"));
  touch(dir.filePath("other.txt"));
  touch(dir.filePath("deep/TMV480Z_FIRMWARE_G13.txt"));
  QStringList list;
  EXPECT_EQ(FIL_ListFiles(dir.path(), "tmv480z_firmware_g*.txt", list, 1, 0), 1);
  EXPECT_TRUE(list[0].endsWith("TMV480Z_FIRMWARE_G12.TXT"));
  list.clear();
  EXPECT_EQ(FIL_ListFiles(dir.path(), "*.*", list, -1, 0), 3);
  list.clear();
  EXPECT_EQ(FIL_ListFiles(dir.path(), "*.*", list, -1, 2), 2);
}

TEST(VersionRecord, TextFromTheRecordInTheFile) {
  QTemporaryDir dir;
  struct Case {
    QByteArray content;
    const char *text;
  } cases[] = {
      {QByteArrayLiteral("..KORVANITE-VERSION-RECORD:\0..KORVANITE-VERSION-RECORD:1.5.0.7:0;.."), "V01.05"},
      {"KORVANITE-VERSION-RECORD:12.345.0.0:0;", "V12.345"},
      {"KORVANITE-VERSION-RECORD:1.5.0.0:2B;", "V01.05.debug.beta.private.special"},
      {"KORVANITE-VERSION-RECORD:1.5.0.0:100;", "V01.05 (test image)"},
      {"no record here", "(unknown)"},
  };
  for (const Case &c : cases) {
    const QString path = dir.filePath("exe");
    touch(path, c.content);
    EXPECT_EQ(SYS_VersionText(path), QString::fromLatin1(c.text));
  }
  EXPECT_EQ(SYS_VersionText(dir.filePath("missing")), QStringLiteral("(unknown)"));
}

TEST(Platform, LocaleIdAndCountryFromTheProcessLocale) {
  struct Case {
    const char *name;
    uint32_t lcid;
    const char *country;
  } cases[] = {{"de_DE.UTF-8", 0x0407, "DEU"},     {"en_US", 0x0409, "ENU"}, {"en_GB.UTF-8", 0x0809, "ENG"},
               {"de_LU.UTF-8", 0x0407, "DEU"},     {"C", 0x0409, "ENU"},     {"POSIX", 0x0409, "ENU"},
               {"fr_CH.UTF-8@euro", 0x100C, "FRS"}};
  for (const Case &c : cases) {
    const TLocaleId id = SYS_LocaleFromName(QString::fromLatin1(c.name));
    EXPECT_EQ(id.lcid, c.lcid) << c.name;
    EXPECT_EQ(id.country, QString::fromLatin1(c.country)) << c.name;
  }
}

TEST(Platform, ReportValuesHaveTheirShape) {
  EXPECT_TRUE(SYS_OsVersionText().contains(QStringLiteral("Build:")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}(-[0-9A-F]{2}){5}(\r|$))*$"))
                  .match(SYS_MacText())
                  .hasMatch());
  EXPECT_EQ(SYS_RuleLine(3, true), QStringLiteral("==="));
  EXPECT_EQ(SYS_DriveType(QStringLiteral("/no/such/path")), 1);
  EXPECT_NE(SYS_DriveType(QStringLiteral("/")), 0);
}
} // namespace
