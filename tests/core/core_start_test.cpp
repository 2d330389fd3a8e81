// The one core start of the window and the command line: same settings file
// and folders, and a command line leaves a running window's files alone.
#include "core/core_reset.h"
#include "core/core_start.h"
#include "device/frame_protocol.h"
#include "device/keypad.h"
#include "device/link_supervisor.h"
#include "firmware/firmware_selection.h"
#include "foundation/facts.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/textfile.h"
#include "foundation/tick.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString windowLine = QStringLiteral("line of the running window");

class CoreStart : public ::testing::Test {
protected:
  void SetUp() override {
    CORE_ResetForTests();
    ASSERT_TRUE(dir.isValid());
    // A window's start keeps the log it finds: in the test's folder.
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Temp")));
    // What a running window left: its log and a file in its temporary folder.
    ASSERT_TRUE(LOG_CreateFile(temp(QStringLiteral("_protocol_.log"))));
    ASSERT_TRUE(LOG_AppendLine(temp(QStringLiteral("_protocol_.log")), windowLine));
    QFile kept(temp(QStringLiteral("_flashData_.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    ASSERT_TRUE(TXT_WriteFile(dir.filePath(QStringLiteral("Korvanite.ini")),
                              {QStringLiteral("[Config]"), QStringLiteral("Device=USB:[AB12] TMV-480Z")},
                              TTextEncoding::Utf16LE));
  }
  void TearDown() override {
    CORE_ResetForTests();
    qunsetenv("XDG_STATE_HOME");
  }

  QString temp(const QString &name) const { return dir.filePath(QStringLiteral("Temp/") + name); }
  QStringList logLines() const {
    QStringList lines;
    TXT_ReadFile(temp(QStringLiteral("_protocol_.log")), lines, nullptr);
    return lines;
  }

  QTemporaryDir dir;
};

// The window's log is the window's: a command line writes its own beside
// it, and leaves the window's as it found it.
TEST_F(CoreStart, CommandLineSharesTheWindowsFilesAndKeepsALogOfItsOwn) {
  CORE_Start(TCoreFrontEnd::CommandLine, dir.filePath(QStringLiteral("korvanite-cli")));
  EXPECT_EQ(SYS_Facts().AppName, QStringLiteral("Korvanite"));
  EXPECT_EQ(SYS_Facts().AppSettings, dir.filePath(QStringLiteral("Korvanite.ini")));
  EXPECT_EQ(LINK_ConfiguredDevice(), QStringLiteral("USB:[AB12] TMV-480Z"));
  EXPECT_TRUE(QFile::exists(temp(QStringLiteral("_flashData_.txt"))));
  EXPECT_EQ(logLines(), QStringList({QStringLiteral("FileType=<LogFile>"), windowLine}));
  EXPECT_NE(LOG_FileName(), temp(QStringLiteral("_protocol_.log")));
  EXPECT_TRUE(LOG_FileName().startsWith(temp(QStringLiteral("_protocol_")))) << LOG_FileName().toStdString();
  // Without a window, the start selects the firmware itself.
  EXPECT_NE(FW_Selection().fwVersion, QStringLiteral("?"));
}

TEST_F(CoreStart, WindowOwnsTheTemporaryFolderAndStartsAFreshLog) {
  CORE_Start(TCoreFrontEnd::Window, dir.filePath(QStringLiteral("Korvanite")));
  EXPECT_EQ(LINK_ConfiguredDevice(), QStringLiteral("USB:[AB12] TMV-480Z"));
  EXPECT_FALSE(QFile::exists(temp(QStringLiteral("_flashData_.txt"))));
  EXPECT_FALSE(logLines().contains(windowLine));
  // The window's link supervisor selects the firmware when its monitors start.
  EXPECT_EQ(FW_Selection().fwVersion, QStringLiteral("?"));
}

TEST_F(CoreStart, OneResetLeavesNoStateBehind) {
  TShell shell;
  CORE_Start(TCoreFrontEnd::CommandLine, dir.filePath(QStringLiteral("korvanite-cli")));
  DEV().lastResult = DEV_OK;
  DEV().frameLogging = true;
  KEY_SetHeld(1, true);
  SHELL_Install(&shell);
  SYS_SetTickSource([] { return 7u; });

  CORE_ResetForTests();
  EXPECT_EQ(DEV().lastResult, DEV_NO_REPLY);
  EXPECT_FALSE(DEV().frameLogging);
  EXPECT_EQ(KEY_HeldBits(), 0u);
  EXPECT_NE(&SHELL(), &shell);
  EXPECT_NE(SYS_GetTick(), 7u);
  EXPECT_TRUE(LINK_ConfiguredDevice().isEmpty());
  EXPECT_TRUE(LOG_FileName().isEmpty());
  EXPECT_TRUE(SYS_Facts().AppSettings.isEmpty());
  EXPECT_EQ(FW_Selection().fwVersion, QStringLiteral("?"));
}
} // namespace
