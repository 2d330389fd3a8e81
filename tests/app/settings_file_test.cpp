#include "app/app_settings.h"
#include "foundation/facts.h"
#include "foundation/settings.h"
#include "foundation/textfile.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
QByteArray fileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A tool started from a folder of its own, so its settings land there.
class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    SYS_ResetForTests();
    SYS_Startup(dir.filePath(QStringLiteral("Korvanite")));
    window.resize(630, 418);
  }
  void TearDown() override { SYS_ResetForTests(); }
  QString ini() const { return dir.filePath(QStringLiteral("Korvanite.ini")); }

  QTemporaryDir dir;
  QWidget window;
};

TEST_F(SettingsFile, FirstStartWritesUtf16DefaultsAndCentresTheWindow) {
  QFile::remove(ini());
  SYS_LoadSettings(window);

  const QByteArray bytes = fileBytes(ini());
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  QStringList lines;
  ASSERT_TRUE(TXT_ReadFile(ini(), lines));
  EXPECT_EQ(lines.first(), QStringLiteral("[Config]"));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint centre((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
  const std::pair<const char *, QString> expected[] = {
      {"Config/Version", "0"},
      {"Config/AutoQuit", "1"},
      {"Config/MenuAutoHotKeys", "0"},
      {"Window/x0", QString::number(centre.x())},
      {"Window/y0", QString::number(centre.y())},
  };
  for (const auto &[where, value] : expected) {
    const QStringList parts = QString::fromLatin1(where).split('/');
    EXPECT_EQ(INI_ReadRaw(ini(), parts[0], parts[1]), value) << where;
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("Device="))) << "the empty default documents the key";
  EXPECT_EQ(window.pos(), centre);
}

TEST_F(SettingsFile, PositionIsHeldOnTheDesktop) {
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  struct TCase {
    int x0, y0;
    QPoint expected;
  };
  const TCase cases[] = {
      {-50, 10, {0, 10}},
      {100000, -1, {desktop.width() - 1, 0}},
      {20, 100000, {20, desktop.height() - 1}},
  };
  for (const TCase &c : cases) {
    INI_WriteValue(ini(), QStringLiteral("Window"), QStringLiteral("x0"), QString::number(c.x0));
    INI_WriteValue(ini(), QStringLiteral("Window"), QStringLiteral("y0"), QString::number(c.y0));
    SYS_LoadSettings(window);
    EXPECT_EQ(window.pos(), c.expected) << c.x0 << "," << c.y0;
  }
}

TEST_F(SettingsFile, OtherEncodingsAreResavedAsUtf16KeepingTheirValues) {
  struct TCase {
    const char *name;
    TTextEncoding encoding;
  };
  const TCase cases[] = {
      {"ansi", TTextEncoding::Ansi},
      {"utf-8", TTextEncoding::Utf8},
      {"utf-8 with mark", TTextEncoding::Utf8Bom},
      {"utf-16 big-endian", TTextEncoding::Utf16BE},
  };
  const QStringList content{QStringLiteral("[Config]"), QStringLiteral("Device=USB:[Größe] TMV-480Z")};
  for (const TCase &c : cases) {
    ASSERT_TRUE(TXT_WriteFile(ini(), content, c.encoding));
    ASSERT_TRUE(SYS_PrepareSettingsFile(ini()));
    QStringList lines;
    TTextEncoding found = TTextEncoding::Ansi;
    ASSERT_TRUE(TXT_ReadFile(ini(), lines, &found));
    EXPECT_TRUE(found == TTextEncoding::Utf16LE || found == TTextEncoding::Utf16BE) << c.name;
    EXPECT_EQ(lines, content) << c.name;
  }
}

TEST_F(SettingsFile, SavingWritesTheBoundsOnlyIntoAnExistingFile) {
  QFile::remove(ini());
  SYS_SaveSettings(window);
  EXPECT_FALSE(QFile::exists(ini()));

  ASSERT_TRUE(SYS_PrepareSettingsFile(ini()));
  window.move(12, 34);
  SYS_SaveSettings(window);
  EXPECT_EQ(INI_ReadRaw(ini(), QStringLiteral("Window"), QStringLiteral("x0")), QStringLiteral("12"));
  EXPECT_EQ(INI_ReadRaw(ini(), QStringLiteral("Window"), QStringLiteral("y0")), QStringLiteral("34"));
  EXPECT_EQ(INI_ReadRaw(ini(), QStringLiteral("Window"), QStringLiteral("dx")), QStringLiteral("630"));
  EXPECT_EQ(INI_ReadRaw(ini(), QStringLiteral("Window"), QStringLiteral("dy")), QStringLiteral("418"));
}
} // namespace
