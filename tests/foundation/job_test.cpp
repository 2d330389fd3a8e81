#include "foundation/job.h"
#include "foundation/shell.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Records what the window would be told, and presses OK after a few pumps.
class RecordingShell : public TShell {
public:
  void pumpMessages() override {
    if (++pumps == pressOkAfter)
      UI_SetAbortFlag();
  }
  void jobLine(const QString &text) override { lines << text; }
  void busyChanged(TBusyPhase phase) override { phases << int(phase); }
  void startRefused(const QString &text) override { refusals << text; }
  void stopRequested() override { ++stops; }
  void progressChanged(int maximum, int position) override {
    bar << QString("%1/%2").arg(position).arg(maximum);
  }
  void playSound(int index) override { sounds << index; }

  int pumps = 0;
  int pressOkAfter = -1;
  int stops = 0;
  QStringList lines, bar, refusals;
  QList<int> phases, sounds;
};

class JobTest : public ::testing::Test {
protected:
  void SetUp() override {
    JOB_ResetForTests();
    SHELL_Install(&shell);
  }
  void TearDown() override {
    SHELL_Install(nullptr);
    JOB_ResetForTests();
  }
  RecordingShell shell;
};

TEST_F(JobTest, EndOfJobWaitsForOkUnlessAbortWasPressed) {
  UI_SetBusy(true);
  EXPECT_TRUE(UI_Busy());
  JOB_Log("step");
  shell.pressOkAfter = 3;
  UI_SetBusy(false);
  EXPECT_GE(shell.pumps, 3);
  EXPECT_FALSE(UI_Busy());
  EXPECT_EQ(shell.lines, QStringList{"step"});
  EXPECT_EQ(shell.phases, (QList<int>{0, 1, 2}));

  EXPECT_TRUE(UI_RequestAbort()); // nothing runs any more
}

// Another job's start and a stop asked during the job spare no wait: what
// came of the job stays in view until OK. The stop lasts until then.
TEST_F(JobTest, RefusedStartAndStopDuringTheJobStillWaitForOk) {
  UI_SetBusy(true);
  EXPECT_FALSE(UI_RequestAbort());
  EXPECT_EQ(shell.refusals.size(), 1);
  EXPECT_FALSE(JOB_StopAsked());
  JOB_RequestStop();
  JOB_RequestStop();
  EXPECT_EQ(shell.stops, 1);
  EXPECT_TRUE(JOB_StopAsked());
  shell.pressOkAfter = 2;
  UI_SetBusy(false);
  EXPECT_GE(shell.pumps, 2);
  EXPECT_FALSE(JOB_StopAsked());
}

TEST_F(JobTest, BusyStartTellsTheHookAndClearsAnOldAbort) {
  static int hookCalls = 0;
  UI_SetBusyStartHook([] { ++hookCalls; });
  UI_SetAbortFlag();
  UI_SetBusy(true);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_FALSE(UI_AbortFlag());
  UI_SetBusyStartHook(nullptr);
}

TEST_F(JobTest, OnlyTheOutermostProgressSpanMovesTheBar) {
  PRG_Begin("outer", 0, 100);
  PRG_Step(10);
  PRG_Begin("inner", 0, 5);
  PRG_Step(3);
  PRG_End();
  PRG_Step(50);
  PRG_Begin("again", 0, 7);
  PRG_EndAll();
  // Every span is closed: the next one is the outermost again.
  PRG_Begin("next", 0, 4);
  PRG_Step(1);
  EXPECT_EQ(shell.bar, (QStringList{"0/100", "10/100", "50/100", "100/100", "0/4", "1/4"}));
}

TEST_F(JobTest, SoundsByIndexAndResult) {
  SND_Result(true);
  SND_Result(false);
  SND_Play(128 + SND_CalledAgain);
  EXPECT_EQ(shell.sounds, (QList<int>{SND_Success, SND_Failure, SND_CalledAgain}));
  EXPECT_EQ(SND_Name(0), "SND_ALRIGHT");
  EXPECT_EQ(SND_Name(62), "SND_SCHEISSTAG");
  EXPECT_EQ(SND_Name(63), QString());
}
} // namespace
