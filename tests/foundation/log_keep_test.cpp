// Finished logs kept in the state folder: their names, what a previous run
// left, and how many stay.
#include "foundation/log.h"
#include "foundation/log_hold.h"
#include "foundation/log_keep.h"
#include "foundation/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class LogKeep : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(state.isValid() && temp.isValid());
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  }
  void TearDown() override { qunsetenv("XDG_STATE_HOME"); }
  QString log(const QString &name, const QStringList &lines) const {
    const QString path = temp.filePath(name);
    EXPECT_TRUE(LOG_CreateFile(path));
    for (const QString &line : lines)
      EXPECT_TRUE(LOG_AppendLine(path, line));
    return path;
  }
  QStringList keptNames() const {
    QStringList names;
    for (const QString &path : LOG_KeptFiles())
      names << QFileInfo(path).fileName();
    return names;
  }

  QTemporaryDir state, temp;
};

TEST_F(LogKeep, NamedByStartAndSerialInTheStateFolderAndStillALogFile) {
  const QDateTime started(QDate(2026, 3, 4), QTime(5, 6, 7));
  const QString first = log(QStringLiteral("_protocol_.log"), {QStringLiteral("Grüße")});
  const QString kept = LOG_Keep(first, started, QStringLiteral("004711"));
  EXPECT_EQ(kept, state.filePath(QStringLiteral("Korvanite/logs/2026-03-04_05-06-07_004711.log")));
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_EQ(LOG_ReadText(kept), QStringLiteral("FileType=<LogFile>\nGrüße\n"));
  QFile file(kept);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(2), QByteArray("\xFF\xFE", 2));

  // No serial given: the one an update wrote into; the same second again
  // never replaces the first.
  const QString second = log(QStringLiteral("_protocol_.log"), {QStringLiteral("serial number=<004711>")});
  EXPECT_EQ(QFileInfo(LOG_Keep(second, started, {})).fileName(),
            QStringLiteral("2026-03-04_05-06-07_004711-2.log"));
}

TEST_F(LogKeep, LeftoversOfAPreviousRunAreKeptWithTheStartOfTheirReport) {
  log(QStringLiteral("_protocol_.log"), {QStringLiteral("Now=<2025-12-24_18:00:01>")});
  log(QStringLiteral("_protocol_SIM48001.log"),
      {QStringLiteral("Now=<2025-12-24_18:30:00>"), QStringLiteral("serial number=<123456>")});
  log(QStringLiteral("notes.log"), {});
  LOG_KeepLeftovers(temp.path());
  EXPECT_EQ(keptNames(), (QStringList{"2025-12-24_18-00-01.log", "2025-12-24_18-30-00_123456.log"}));
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"notes.log"});
}

// The newest 50 stay whatever their age; older ones only for 30 days.
TEST_F(LogKeep, TheNewestRunsAndTheLastMonthStay) {
  const QDateTime now = QDateTime::currentDateTime();
  for (int i = 0; i < 54; ++i) {
    const QDateTime started = now.addDays(-60 + i);
    const QString kept = LOG_Keep(log(QStringLiteral("_protocol_.log"), {}), started, {});
    ASSERT_FALSE(kept.isEmpty());
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(started, QFileDevice::FileModificationTime));
  }
  LOG_Keep(log(QStringLiteral("_protocol_.log"), {}), now, {});
  const QStringList names = keptNames();
  // 55 runs: the five oldest are beyond the newest 50 and older than 30 days.
  EXPECT_EQ(names.size(), 50);
  EXPECT_EQ(names.first(), now.addDays(-55).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + ".log");
}
// A log that a living process writes (a command line's update beside the
// window) is held: neither kept away nor cleaned up until it is let go.
// Another descriptor's lock stands for the other process.
TEST_F(LogKeep, AHeldLogStaysWholeWhereItIsUntilItsWriterLetsGo) {
  const QString running =
      log(QStringLiteral("_protocol_20260304-050607-4711.log"),
          {QStringLiteral("Now=<2026-03-04_05:06:07>"), QStringLiteral("serial number=<004711>")});
  const QString ended = log(QStringLiteral("_protocol_.log"), {QStringLiteral("Now=<2026-03-04_04:00:00>")});
  TLogHold writer;
  ASSERT_TRUE(writer.hold(running));

  LOG_KeepLeftovers(temp.path());
  EXPECT_EQ(keptNames(), QStringList{"2026-03-04_04-00-00.log"});
  EXPECT_FALSE(QFile::exists(ended));
  EXPECT_EQ(SYS_CleanTempFolder(temp.path()), QStringList{QFileInfo(running).fileName()});
  EXPECT_TRUE(QFile::exists(running));
  EXPECT_TRUE(LOG_AppendLine(running, QStringLiteral("RESULT SUCCESS")));

  writer.release();
  EXPECT_EQ(QFileInfo(LOG_Keep(running, {}, {})).fileName(),
            QStringLiteral("2026-03-04_05-06-07_004711.log"));
  EXPECT_TRUE(LOG_ReadText(LOG_KeptFiles().constLast()).endsWith(QStringLiteral("RESULT SUCCESS\n")));
}

// The log's own writer holds it from its first line; letting go (to keep it)
// and the next line hold it again.
TEST_F(LogKeep, TheCurrentLogIsHeldWhileItIsWritten) {
  const QString path = temp.filePath(QStringLiteral("_protocol_.log"));
  LOG_SetFileName(path);
  LOG_New();
  LOG_Write(QStringLiteral("one"));
  TLogHold keeper;
  EXPECT_FALSE(keeper.take(path));
  LOG_LetGo();
  EXPECT_TRUE(keeper.take(path));
  keeper.release();
  LOG_Write(QStringLiteral("two"));
  EXPECT_FALSE(keeper.take(path));
  LOG_Reset();
  EXPECT_TRUE(keeper.take(path));
}

} // namespace
