// The progress a terminal shows: every number with its unit, and a closing
// line that says what was done in what time.
#include "firmware/update_progress_text.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

TEST(ProgressLine, DurationsCarryTheirUnit) {
  const std::pair<uint64_t, const char *> cases[] = {
      {0, "0 s"}, {12400, "12 s"}, {59600, "1 min 00 s"}, {185000, "3 min 05 s"}, {3725000, "62 min 05 s"},
  };
  for (const auto &[ms, text] : cases)
    EXPECT_EQ(UPD_DurationText(ms), QLatin1String(text)) << ms;
}

TEST(ProgressLine, BarWithPhaseStepsRateAndTimeLeft) {
  EXPECT_EQ(UPD_ProgressLine(QStringLiteral("application"), 338, 1352, 10000),
            QStringLiteral("application [#######.......................]  25%  338/1352  33.8/s  30 s left"));
  EXPECT_EQ(UPD_ProgressLine(QString(), 0, 45, 0),
            QStringLiteral("[..............................]   0%  0/45"))
      << "no rate and no time before the first step";
  EXPECT_EQ(UPD_ProgressLine(QStringLiteral("in circuit"), 40, 40, 8000),
            QStringLiteral("in circuit [##############################] 100%  40/40  5.0/s  0 s left"));
}

// An in-circuit span: a plain ICSP row costs ten times one through the
// executive, so the steps alone would tell the time left wrong.
TEST(ProgressLine, InCircuitTimeLeftFollowsTheWorkNotTheSteps) {
  TUpdProgress run;
  run.phase = TUpdPhase::InCircuit;
  run.workTotal = 100000;
  run.msPerTransfer = 1.0;
  EXPECT_EQ(UPD_InCircuitLeftMs(run, 500), 100000u) << "before any work: the estimate";
  run.workDone = 90000;
  EXPECT_EQ(UPD_InCircuitLeftMs(run, 45000), 5000u) << "at the rate the work went";
  EXPECT_EQ(UPD_ProgressLine(QStringLiteral("in circuit"), 9, 18, 45000, UPD_InCircuitLeftMs(run, 45000)),
            QStringLiteral("in circuit [###############...............]  50%  9/18  0.2/s  5 s left"));
  run.phase = TUpdPhase::BootLoader;
  EXPECT_FALSE(UPD_InCircuitLeftMs(run, 45000)) << "other phases go by their steps";
}

TEST(ProgressLine, ClosingLineSaysWhatWasDoneInWhatTime) {
  EXPECT_EQ(UPD_ProgressSummary(QStringLiteral("application"), 1352, 35600),
            QStringLiteral("application: 1352 of 1352 done in 35.6 s, 38.0/s"));
  EXPECT_EQ(UPD_ProgressSummary(QString(), 45, 0), QStringLiteral("45 of 45 done in 0.0 s, -/s"));
}

TEST(ProgressLine, TheBarNamesTheStageWithinThePhase) {
  TUpdProgress run;
  run.phase = TUpdPhase::Preparing;
  EXPECT_TRUE(UPD_StageName(run).isEmpty());
  run.phase = TUpdPhase::InCircuit;
  EXPECT_EQ(UPD_StageName(run), QStringLiteral("in circuit")) << "before its first stage";
  const std::pair<TUpdStage, const char *> stages[] = {{TUpdStage::Erase, "erase"},
                                                       {TUpdStage::BootArea, "boot area"},
                                                       {TUpdStage::Rows, "rows"},
                                                       {TUpdStage::Configuration, "configuration"},
                                                       {TUpdStage::Verify, "verify"}};
  for (const auto &[stage, name] : stages) {
    run.stage = stage;
    EXPECT_EQ(UPD_StageName(run), QLatin1String(name));
  }
  run.phase = TUpdPhase::Finishing;
  run.stage = TUpdStage::Configuration;
  EXPECT_EQ(UPD_StageName(run), QStringLiteral("verify"))
      << "the running version checked, whatever came last";
}

TEST(ProgressLine, TheRunEndsWithWhatWasWrittenAndVerified) {
  TUpdProgress run;
  run.rowsWritten = 1361;
  run.bytesWritten = 522624;
  run.rowsVerified = 18;
  run.rowsProven = 1368;
  EXPECT_EQ(
      UPD_RunSummary(run, 185000),
      QStringLiteral("1361 rows (522624 bytes) written, 18 rows read back and verified, 1368 rows proven "
                     "by CRC, 3 min 05 s"));
}

TEST(ProgressLine, EveryPhaseOfAnUpdateHasAName) {
  EXPECT_TRUE(UPD_PhaseName(TUpdPhase::Preparing).isEmpty());
  for (TUpdPhase phase :
       {TUpdPhase::LiveBootArea, TUpdPhase::InCircuit, TUpdPhase::BootLoader, TUpdPhase::Finishing})
    EXPECT_FALSE(UPD_PhaseName(phase).isEmpty());
}

} // namespace

// The boot loader's span runs pages erased, then rows: each stage counts
// its own, and the time left is the whole span's.
TEST(ProgressLine, EachStageCountsItsOwnSteps) {
  TUpdProgress run;
  run.phase = TUpdPhase::BootLoader;
  TStageCount count;
  count.startSpan(1000);
  run.stage = TUpdStage::Erase;
  run.stageSteps = 4;
  TStageCount::TShown shown;
  for (int page = 1; page <= 3; ++page)
    shown = count.next(run, page, 7 + 4, 1000 + 100 * uint32_t(page));
  EXPECT_EQ(std::tuple(shown.done, shown.total, shown.elapsedMs), std::tuple(3, 4, 300u));
  EXPECT_EQ(shown.leftMs, std::optional<uint64_t>(800)) << "8 steps of the span left at 100 ms";

  run.stage = TUpdStage::Rows;
  run.stageSteps = 7;
  shown = count.next(run, 4, 11, 1500);
  EXPECT_EQ(std::tuple(shown.done, shown.total, shown.elapsedMs), std::tuple(1, 7, 200u))
      << "the boot loader erased a page fewer than counted: the rows start at one";

  run.stage = TUpdStage::Configuration;
  run.stageSteps = 0;
  shown = count.next(run, 11, 11, 2100);
  EXPECT_EQ(std::tuple(shown.done, shown.total, shown.elapsedMs), std::tuple(11, 11, 1100u))
      << "a stage without its own count shows the span's";
}
