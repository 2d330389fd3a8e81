#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
class SettingsTest : public ::testing::Test {
protected:
  QString path() const { return dir.filePath(QStringLiteral("Tool.ini")); }
  QStringList lines() const {
    QStringList out;
    TXT_ReadFile(path(), out);
    return out;
  }
  QTemporaryDir dir;
};

TEST_F(SettingsTest, MissingOrEmptyKeyIsWrittenBackWithItsDefault) {
  EXPECT_EQ(INI_ReadValue(path(), "Interface", "UsbLatency", "2"), QStringLiteral("2"));
  EXPECT_EQ(INI_ReadValue(path(), "interface", "Port", ""), QString());
  EXPECT_EQ(INI_ReadValue(path(), "Flash", "Debug", "0"), QStringLiteral("0"));
  EXPECT_EQ(lines(), (QStringList{"[Interface]", "UsbLatency=2", "Port=", "", "[Flash]", "Debug=0"}));

  // A new file is UTF-16LE with a byte-order mark, lines ended by CR LF.
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith(QByteArray("\xFF\xFE[\0I\0", 6)));
}

TEST_F(SettingsTest, PresentKeysAreReadWithoutCaseAndHandEditsWin) {
  TXT_WriteFile(path(), {"; comment", "[CONFIG]", " autoquit = 1 ", "Empty=", "[Other]", "AutoQuit=7"},
                TTextEncoding::Ansi);
  EXPECT_EQ(INI_ReadValue(path(), "Config", "AutoQuit", "0"), QStringLiteral("1"));
  EXPECT_EQ(INI_ReadValue(path(), "Config", "Empty", "5"), QStringLiteral("5"));
  TTextEncoding encoding = TTextEncoding::Utf16LE;
  QStringList kept;
  TXT_ReadFile(path(), kept, &encoding);
  EXPECT_EQ(encoding, TTextEncoding::Ansi); // a file keeps the encoding it came in
  EXPECT_EQ(kept,
            (QStringList{"; comment", "[CONFIG]", " autoquit = 1 ", "Empty=5", "[Other]", "AutoQuit=7"}));
}

// An 8-bit file keeps its code page while values fit it; a value that does
// not turns the whole file into UTF-16 rather than into question marks.
TEST_F(SettingsTest, AValueTheCodePageCannotHoldTurnsTheFileIntoUtf16) {
  TXT_WriteFile(path(), {"[Config]", "Name=M\u00FCller"}, TTextEncoding::Ansi);
  ASSERT_TRUE(INI_WriteValue(path(), "Config", "City", QStringLiteral("K\u00F6ln")));
  TTextEncoding encoding = TTextEncoding::Utf16LE;
  QStringList kept;
  TXT_ReadFile(path(), kept, &encoding);
  EXPECT_EQ(encoding, TTextEncoding::Ansi);

  const QString cyrillic = QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430");
  ASSERT_TRUE(INI_WriteValue(path(), "Config", "City", cyrillic));
  EXPECT_EQ(INI_ReadRaw(path(), "Config", "City"), cyrillic);
  EXPECT_EQ(INI_ReadRaw(path(), "Config", "Name"), QStringLiteral("M\u00FCller"));
  TXT_ReadFile(path(), kept, &encoding);
  EXPECT_EQ(encoding, TTextEncoding::Utf16LE);
}

// Saving replaces the file, so an unchanged value must leave the very same
// file in place, while a changed one still replaces it.
TEST_F(SettingsTest, AnUnchangedValueLeavesTheFileAlone) {
  ASSERT_TRUE(INI_WriteValue(path(), "Config", "AutoQuit", "1"));
  const auto inode = [this] {
    struct stat info {};
    return stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : 0;
  };
  const ino_t first = inode();
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(INI_WriteValue(path(), "Config", "AutoQuit", "1"));
  EXPECT_EQ(inode(), first);
  EXPECT_TRUE(INI_WriteValue(path(), "Config", "AutoQuit", "2"));
  EXPECT_NE(inode(), first);
  EXPECT_EQ(INI_ReadRaw(path(), "Config", "AutoQuit"), QStringLiteral("2"));
}

TEST_F(SettingsTest, NoFileNameReadsNothingAndCreatesNothing) {
  EXPECT_EQ(INI_ReadValue(QString(), "A", "B", "C"), QString());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SettingsTest, UnwritableFileStillGivesTheDefault) {
  const QString blocked = dir.filePath(QStringLiteral("no/such/folder/Tool.ini"));
  EXPECT_EQ(INI_ReadValue(blocked, "Config", "AutoQuit", "0"), QStringLiteral("0"));
  EXPECT_FALSE(INI_WriteValue(blocked, "Config", "AutoQuit", "1"));
}
} // namespace
