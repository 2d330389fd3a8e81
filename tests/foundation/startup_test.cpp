// The foundation start-up against a folder tree of the test's own, and the
// protocol log it leaves, checked byte for byte.
#include "foundation/ansi.h"
#include "foundation/ansi_setting.h"
#include "foundation/facts.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/tick.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray utf16le(const QString &text) {
  QByteArray out;
  for (QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList logLines(const QString &path) {
  const QByteArray bytes = readAll(path);
  QString text;
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
    text.append(QChar(char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8)));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  lines.removeLast();
  return lines;
}

void touch(const QString &path, const QByteArray &content = "x") {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    qputenv("HOME", root.filePath("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath("home/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath("home/.cache").toUtf8());
    qputenv("XDG_STATE_HOME", root.filePath("home/.local/state").toUtf8());
    qputenv("LANG", "de_DE.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    SYS_ResetForTests();
    SYS_SetTickSource([this] { return tick; });
  }
  void TearDown() override {
    SYS_SetTickSource({});
    SYS_ResetForTests();
  }
  QString exeIn(const QString &folder, const QString &name = QStringLiteral("Tool7")) {
    const QString path = root.filePath(folder) + '/' + name;
    touch(path);
    return path;
  }

  QTemporaryDir root;
  uint32_t tick = 0x1000;
};

TEST_F(StartupTest, LogStartsWithBomHeaderAndReportInOrder) {
  SYS_Startup(exeIn(QStringLiteral("proj/bin")));
  const TSysFacts &f = SYS_Facts();
  const QString bin = root.filePath(QStringLiteral("proj/bin/"));
  EXPECT_EQ(f.AppName, QStringLiteral("Tool"));
  EXPECT_EQ(f.WorkFolder, bin);
  EXPECT_EQ(f.TempFolder, bin + QStringLiteral("Temp/"));
  EXPECT_EQ(f.AppSettings, bin + QStringLiteral("Tool.ini"));
  EXPECT_FALSE(f.Desk);
  EXPECT_FALSE(f.Home);
  EXPECT_FALSE(f.Devl);
  EXPECT_EQ(f.Locale, 0x0407u);
  EXPECT_EQ(f.Country, QStringLiteral("DEU"));
  EXPECT_EQ(f.AppVersion, QStringLiteral("(unknown)"));
  EXPECT_EQ(LOG_FileName(), f.TempFolder + QStringLiteral("_protocol_.log"));

  const QByteArray bytes = readAll(LOG_FileName());
  ASSERT_TRUE(
      bytes.startsWith(QByteArray("\xFF\xFE", 2) + utf16le(QStringLiteral("FileType=<LogFile>\r\n"))));
  const QStringList lines = logLines(LOG_FileName());
  const QStringList keys{
      "Now=<",        "Application=<", "AppVersion=<", "AppStamp=<",    "AppName=<",   "AppTemp=<",
      "AppData=<",    "WorkFolder=<",  "TempFolder=<", "AppSettings=<", "DriveType=<", "OperatingSystem=<",
      "Processors=<", "PlatformID=<",  "MAC=<",        "Locale=<0x",    "Country=<",   "Audio=<",
      "StartTick=<",  "tBase=<",       "t1=<",         "t1M=<",         "User=<",      "Home=<",
      "Desk=<",       "Devl=<"};
  ASSERT_EQ(lines.size(), keys.size() + 2);
  EXPECT_EQ(lines[0], QStringLiteral("FileType=<LogFile>"));
  for (int i = 0; i < keys.size(); ++i)
    EXPECT_TRUE(lines[i + 1].startsWith(keys[i])) << lines[i + 1].toStdString();
  EXPECT_EQ(lines[5], QStringLiteral("AppName=<Tool>"));
  EXPECT_EQ(lines[16], QStringLiteral("Locale=<0x0407>"));
  EXPECT_EQ(lines[19], QStringLiteral("StartTick=<00001000>"));
  EXPECT_EQ(lines[20], QStringLiteral("tBase=<000000003B9ACA00,1000000000>"));
  EXPECT_EQ(lines[21], QStringLiteral("t1=<00000000000F4240,1000000>"));
  EXPECT_EQ(lines.last(), QString(100, '-'));
  // Every line ends in CR LF, none in a lone LF.
  EXPECT_EQ(bytes.count(utf16le(QStringLiteral("\r\n"))), lines.size());

  // The first start documents the logging switches in the settings file.
  for (const char *key : {"Ticks", "Stamp", "dTime"})
    EXPECT_EQ(INI_ReadRaw(f.AppSettings, QStringLiteral("DebugLogging"), QString::fromLatin1(key)),
              QStringLiteral("0"));
}

TEST_F(StartupTest, BuildFolderAndDevelopmentMarker) {
  touch(root.filePath(QStringLiteral("proj/Tool.devl")));
  SYS_Startup(exeIn(QStringLiteral("proj/build/Debug"), QStringLiteral("Tool")));
  const TSysFacts &f = SYS_Facts();
  EXPECT_EQ(f.WorkFolder, root.filePath(QStringLiteral("proj/")));
  EXPECT_EQ(f.TempFolder, root.filePath(QStringLiteral("proj/build/Debug/Temp/")));
  EXPECT_EQ(f.AppSettings, root.filePath(QStringLiteral("proj/Tool.ini")));
  EXPECT_TRUE(f.Home);
  EXPECT_TRUE(f.Devl);
}

TEST_F(StartupTest, DesktopToolKeepsItsFilesInPerUserFolders) {
  SYS_Startup(exeIn(QStringLiteral("home/Desktop")));
  const TSysFacts &f = SYS_Facts();
  EXPECT_TRUE(f.Desk);
  EXPECT_EQ(f.TempFolder, root.filePath(QStringLiteral("home/.cache/Tool/")));
  EXPECT_EQ(f.AppSettings, root.filePath(QStringLiteral("home/.config/Tool/Tool.ini")));
  EXPECT_TRUE(QFile::exists(f.TempFolder + QStringLiteral("_protocol_.log")));
  EXPECT_EQ(f.WorkFolder, root.filePath(QStringLiteral("home/Desktop/")));
  EXPECT_EQ(f.DatasetFolder, root.filePath(QStringLiteral("home/Desktop/Dataset/")));
}

// A folder the user cannot write to stands for /usr/bin; root may write
// anywhere, so the file-system root stands in for it here.
TEST_F(StartupTest, InstalledToolWorksInThePerUserFolders) {
  const TSysFolders f = SYS_PlanFolders(QStringLiteral("/Tool"));
  EXPECT_TRUE(f.Desk);
  EXPECT_EQ(f.WorkFolder, root.filePath(QStringLiteral("home/.config/Tool/")));
  EXPECT_EQ(f.AppSettings, root.filePath(QStringLiteral("home/.config/Tool/Tool.ini")));
  EXPECT_EQ(f.TempFolder, root.filePath(QStringLiteral("home/.cache/Tool/")));
  EXPECT_EQ(f.DatasetFolder, root.filePath(QStringLiteral("home/Documents/Dataset/")));
}

// [Dataset] CodePage: the locale's page by default, a named one when it can
// be converted, else the locale's again.
TEST_F(StartupTest, CodePageFollowsTheLocaleUnlessTheSettingsNameOne) {
  SYS_Startup(exeIn(QStringLiteral("p")));
  const QString ini = SYS_Facts().AppSettings;
  const QLocale russian(QStringLiteral("ru_RU"));
  const std::pair<const char *, int> cases[] = {
      {nullptr, 1251}, {"1250", 1250}, {"auto", 1251}, {"65001", 1251}};
  for (const auto &[setting, page] : cases) {
    if (setting != nullptr) {
      ASSERT_TRUE(
          INI_WriteValue(ini, QStringLiteral("Dataset"), QStringLiteral("CodePage"), QLatin1String(setting)));
    }
    SYS_ChooseCodePage(russian);
    EXPECT_EQ(ANSI_CodePage(), page) << (setting ? setting : "missing");
  }
  EXPECT_EQ(INI_ReadRaw(ini, QStringLiteral("Dataset"), QStringLiteral("CodePage")), QStringLiteral("65001"));
  ANSI_SetCodePage(1252);
}

// The start removes what the tool wrote into its temporary folder, however
// much, and nothing else: a user's files and subfolders stay and are logged.
// The previous run's log is kept first.
TEST_F(StartupTest, TemporaryFolderLosesOnlyTheToolsOwnFiles) {
  const QString temp = root.filePath(QStringLiteral("p/Temp/"));
  const QStringList own{"_protocol_.log", "_flashData_.txt", "_DATASETDECODED_.txt"};
  const QStringList users{"notes.txt", "_protocol_.log.bak", "_a b_.txt", "sub/_flashData_.txt"};
  for (const QString &name : own + users)
    touch(temp + name);
  for (int i = 0; i < 150; ++i)
    touch(temp + QStringLiteral("_job%1_.txt").arg(i));
  SYS_Startup(exeIn(QStringLiteral("p")));
  for (const QString &name : users)
    EXPECT_TRUE(QFile::exists(temp + name)) << name.toStdString();
  for (const QString &name : own.mid(1))
    EXPECT_FALSE(QFile::exists(temp + name)) << name.toStdString();
  EXPECT_FALSE(QFile::exists(temp + QStringLiteral("_job149_.txt")));
  QFile log(temp + QStringLiteral("_protocol_.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  const QString lines =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(text.constData()), text.size() / 2);
  EXPECT_TRUE(lines.contains(QStringLiteral("tempKept=<notes.txt>")));
  EXPECT_TRUE(lines.contains(QStringLiteral("tempKept=<sub>")));
  const QDir kept(root.filePath(QStringLiteral("home/.local/state/Tool/logs")));
  EXPECT_EQ(kept.entryList({QStringLiteral("*.log")}, QDir::Files).size(), 1);
}

class LogLineTest : public StartupTest {
protected:
  void SetUp() override {
    StartupTest::SetUp();
    LOG_SetFileName(root.filePath(QStringLiteral("p.log")));
    LOG_New();
  }
};

TEST_F(LogLineTest, PrefixesFollowTheSwitches) {
  LOG_Write(QStringLiteral("plain"));
  LOG_SetSwitches(false, false, true);
  LOG_RestartTicks();
  LOG_Write(QStringLiteral("same ms"));
  tick += 70000;
  LOG_Write(QStringLiteral("after 70 s"));
  tick += 0x2A;
  LOG_Write(QStringLiteral("after 42 ms"));
  LOG_SetSwitches(false, true, true);
  tick += 1;
  LOG_Write(QStringLiteral("ticks"));
  LOG_SetSwitches(true, true, false);
  LOG_Write(QStringLiteral("stamped"));

  const QStringList lines = logLines(LOG_FileName());
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[1], QStringLiteral("plain"));
  EXPECT_EQ(lines[2], QStringLiteral(".... same ms"));
  EXPECT_EQ(lines[3], QStringLiteral("FFFF after 70 s"));
  EXPECT_EQ(lines[4], QStringLiteral("002A after 42 ms"));
  EXPECT_EQ(lines[5], QStringLiteral("0001119B 0001 ticks"));
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\.0001119B stamped$"))
                  .match(lines[6])
                  .hasMatch())
      << lines[6].toStdString();
}

TEST_F(LogLineTest, DeletedLogStartsAgainWithHeaderAndFreshTicks) {
  LOG_SetSwitches(false, true, false);
  tick += 5000;
  LOG_Write(QStringLiteral("before"));
  QFile::remove(LOG_FileName());
  tick += 5000;
  LOG_Write(QStringLiteral("after"));
  EXPECT_EQ(logLines(LOG_FileName()), (QStringList{"FileType=<LogFile>", "00000000 after"}));
}

TEST_F(LogLineTest, UnwritableLogNeitherCrashesNorThrows) {
  LOG_SetFileName(root.filePath(QStringLiteral("missing/dir/p.log")));
  LOG_New();
  LOG_Write(QStringLiteral("lost"));
  EXPECT_FALSE(QFile::exists(LOG_FileName()));
}
} // namespace
