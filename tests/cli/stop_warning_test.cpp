// What Ctrl-C tells in each phase of an update: the warning must be true of
// what a stop would leave behind there.
#include "cli/stop_warning.h"

#include <gtest/gtest.h>

namespace {

struct TStopCase {
  TUpdPhase phase;
  const char *warning;
  const char *notice;
};

const TStopCase stopCases[] = {
    {TUpdPhase::Preparing,
     "Nothing is written yet; stopping now ends the update before its first write. Press Ctrl-C again to "
     "stop.",
     "Stopping before the first write."},
    {TUpdPhase::LiveBootArea,
     "The running firmware is rewriting the boot loader; a stop waits until it is complete, erases nothing "
     "more and leaves the old application running. Press Ctrl-C again to stop after the boot loader.",
     "Stopping after the boot loader."},
    {TUpdPhase::InCircuit,
     "Stopping now leaves the boot area partly written; the next run recovers the instrument in circuit. "
     "Press "
     "Ctrl-C again to stop after the current row.",
     "Stopping after the current row."},
    {TUpdPhase::BootLoader,
     "Stopping now leaves the application partly written (before the boot loader's erase: the old "
     "application, untouched); the boot loader stays intact and a later update completes it. Press Ctrl-C "
     "again to stop after the current row.",
     "Stopping after the current row."},
    {TUpdPhase::Finishing, "The firmware is written and being checked; the update ends on its own.",
     "Nothing left to stop; the update ends on its own."},
};

TEST(CliStopWarning, SaysWhatAStopLeavesInEachPhase) {
  for (const TStopCase &c : stopCases) {
    EXPECT_EQ(CLI_StopWarning(c.phase), QString::fromLatin1(c.warning)) << int(c.phase);
    EXPECT_EQ(CLI_StopNotice(c.phase), QString::fromLatin1(c.notice)) << int(c.phase);
  }
}

} // namespace
