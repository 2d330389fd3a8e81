// The copy an update keeps before its first erase: made when the part's
// executive answers, and the instrument put back with it word for word;
// when it cannot be made the update goes on, or not at all, as the setting
// says.
#include "firmware/firmware_backup.h"
#include "firmware/firmware_read_codes.h"
#include "foundation/textfile.h"
#include "update_fixture.h"

#include <QDir>

namespace {
std::vector<uint32_t> contents(Pic24Target &chip) {
  std::vector<uint32_t> words;
  for (uint32_t a = 0; chip.memory().isFlash(a); a += 2)
    words.push_back(chip.memory().read(a));
  for (uint32_t k = 0; k < 8; ++k)
    words.push_back(chip.memory().config(k));
  return words;
}

class UpdateBackup : public TUpdateFixture {
protected:
  void SetUp() override {
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    TUpdateFixture::SetUp();
  }
  void TearDown() override {
    TUpdateFixture::TearDown();
    qunsetenv("XDG_STATE_HOME");
  }
  QStringList copies() const {
    return QDir(FW_BackupFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files);
  }
};

TEST_F(UpdateBackup, CopyMadeBeforeTheUpdatePutsTheOldFirmwareBack) {
  chip.executive().install();
  setFlash("BackupBeforeUpdate", "1");
  const std::vector<uint32_t> original = contents(chip);

  const TUPD_RESULT result = update();

  ASSERT_TRUE(result.ok) << result.message.toStdString() << '\n' << shell.lines.join(u'\n').toStdString();
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_TRUE(copies().constFirst().startsWith(QStringLiteral("TMV480Z_FIRMWARE_G01.04_4800123_")));
  EXPECT_EQ(result.backupFile, FW_BackupFolder() + copies().constFirst());
  EXPECT_TRUE(memoHas(QStringLiteral("BACKUP=<%1>").arg(result.backupFile)));
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));

  QStringList backup;
  ASSERT_TRUE(TXT_ReadFile(result.backupFile, backup));
  select(backup);
  setFlash("BackupBeforeUpdate", "0");
  const TUPD_RESULT back = update();
  ASSERT_TRUE(back.ok) << back.message.toStdString();
  EXPECT_EQ(back.verified, TUpdVerified::Full);
  EXPECT_TRUE(contents(chip) == original);
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.04"));
}

struct TNoCopyCase {
  const char *setting;
  int32_t code; // 0: the update goes on without a copy
};

class UpdateWithoutCopy : public UpdateBackup, public ::testing::WithParamInterface<TNoCopyCase> {};

TEST_P(UpdateWithoutCopy, PartWithoutExecutiveGivesNoCopy) {
  setFlash("BackupBeforeUpdate", GetParam().setting);
  const TUPD_RESULT result = update();
  EXPECT_EQ(result.code, GetParam().code) << result.message.toStdString();
  EXPECT_TRUE(copies().isEmpty());
  EXPECT_TRUE(result.backupFile.isEmpty());
  EXPECT_FALSE(shell.lines.filter(QStringLiteral("BACKUP NOT MADE: NO EXECUTIVE")).isEmpty());
  if (GetParam().code != 0) {
    EXPECT_EQ(runtime.rowsWritten(), 0) << "nothing erased";
    EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, UpdateWithoutCopy,
                         ::testing::Values(TNoCopyCase{"1", 0}, TNoCopyCase{"2", FW_E_NO_BACKUP}),
                         [](const auto &param) {
                           return param.param.code == 0 ? std::string("GoesOn") : std::string("Refuses");
                         });
} // namespace
