// The update's one bar: a second span that starts at 0 does not take the
// bar back, and at the last step of the boot loader the checks after it
// are still counted in the time left.
#include "app/run_bar.h"

#include <gtest/gtest.h>

namespace {
TEST(RunBar, ANewSpanNeverTakesTheBarBackAndTheChecksStayInTheTimeLeft) {
  TRunBar bar;
  bar.start(0);
  TUpdProgress run;
  run.phase = TUpdPhase::InCircuit;
  run.stage = TUpdStage::Erase;
  int last = 0;
  uint32_t now = 0;
  for (int step = 0; step <= 20; ++step, now += 200) {
    const TRunBar::TShown shown = bar.step(run, step, 20, now);
    EXPECT_GE(shown.position, last);
    last = shown.position;
  }
  run.phase = TUpdPhase::BootLoader;
  run.stage = TUpdStage::Rows;
  TRunBar::TShown shown;
  for (int step = 0; step <= 100; ++step, now += 30) {
    shown = bar.step(run, step, 100, now);
    EXPECT_GE(shown.position, last) << "step " << step;
    last = shown.position;
  }
  ASSERT_TRUE(shown.leftMs.has_value());
  EXPECT_GT(*shown.leftMs, 0u) << "the image and version checks are still to come";
  EXPECT_LT(shown.position, TRunBar::Maximum);
  run.phase = TUpdPhase::Finishing;
  EXPECT_GE(bar.look(run, now + 1000).position, last);
  EXPECT_EQ(bar.end().position, TRunBar::Maximum);
}
} // namespace
