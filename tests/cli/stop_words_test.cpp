// What a stop tells in each job: the words must be true of what a stop
// would leave there, and the command line's signals follow one rule: the
// first Ctrl-C only warns, a second one, SIGTERM or SIGHUP ask the stop.
#include "cli/cli_shell.h"
#include "cli/cli_stop_signals.h"
#include "core/stop_words.h"
#include "foundation/job.h"

#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TStopCase {
  TStopWhere where;
  const char *leaves;
  const char *notice;
};

const TStopCase stopCases[] = {
    {{TStopJob::Update, TUpdPhase::Preparing},
     "Nothing is written yet; stopping now ends the update before its first write.",
     "Stopping before the first write."},
    // Looked at before an erase: until one goes out nothing is lost.
    {{TStopJob::Update, TUpdPhase::InCircuit, false, TUpdErased::Nothing},
     "Nothing is erased yet; stopping now leaves the instrument as it was found.",
     "Stopping before the first erase."},
    {{TStopJob::Update, TUpdPhase::LiveBootArea, false, TUpdErased::BootArea},
     "The running firmware is rewriting the boot loader; a stop waits until it is complete, erases nothing "
     "more and leaves the old application running.",
     "Stopping after the boot loader."},
    {{TStopJob::Update, TUpdPhase::BootLoader, false, TUpdErased::BootArea},
     "The boot loader is new and whole; stopping now sends it no erase, and the old application starts "
     "again.",
     "Stopping before the boot loader's erase."},
    {{TStopJob::Update, TUpdPhase::InCircuit, false, TUpdErased::Part},
     "Stopping now leaves the boot area partly written; the next run recovers the instrument in circuit.",
     "Stopping after the current row."},
    {{TStopJob::Update, TUpdPhase::BootLoader, false, TUpdErased::Part},
     "The boot area is written and the application erased; stopping now leaves it so, and a later update "
     "completes it.",
     "Stopping before the boot loader's erase."},
    {{TStopJob::Update, TUpdPhase::BootLoader, false, TUpdErased::Application},
     "Stopping now leaves the application partly written; the boot loader waits, and the next update "
     "completes it.",
     "Stopping after the current row."},
    {{TStopJob::Update, TUpdPhase::Finishing},
     "The firmware is written and being checked; the update ends on its own.",
     "Nothing left to stop; the update ends on its own."},
    {{TStopJob::Import, TUpdPhase::Preparing, false},
     "Nothing is written yet; stopping now ends the import and writes nothing.",
     "Stopping before the first write."},
    {{TStopJob::Import, TUpdPhase::Preparing, true},
     "Stopping now leaves the rows written so far in the instrument, each read back, and the rest as they "
     "were; importing the backup undoes them.",
     "Stopping after the current row; the rows written are read back."},
    {{TStopJob::Export},
     "Nothing is written to the instrument; stopping now ends the export without a file.",
     "Stopping after the current request."},
};

TEST(StopWords, SayWhatAStopLeavesWhereTheJobIs) {
  for (const TStopCase &c : stopCases) {
    SCOPED_TRACE(c.leaves);
    EXPECT_EQ(CORE_StopLeaves(c.where), QString::fromLatin1(c.leaves));
    EXPECT_EQ(CORE_StopNotice(c.where), QString::fromLatin1(c.notice));
  }
  // No job is left without words, and none borrows the update's.
  for (const TStopJob job :
       {TStopJob::Verify, TStopJob::Identify, TStopJob::Params, TStopJob::Measure, TStopJob::Read}) {
    EXPECT_FALSE(CORE_StopLeaves({job}).isEmpty());
    EXPECT_FALSE(CORE_StopLeaves({job}).contains(QLatin1String("update")));
    EXPECT_FALSE(CORE_StopNotice({job}).isEmpty());
  }
}

struct TSignalCase {
  const char *name;
  std::vector<int> sent;
  bool stops;
  bool warns; // the first Ctrl-C's words
};

class CliStopSignals : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(CliStopSignals, FirstCtrlCWarnsTheRestAskTheStop) {
  const TSignalCase &c = GetParam();
  JOB_ResetForTests();
  QString text;
  QTextStream stream(&text);
  {
    const TCliStopSignals caught;
    TCliShell shell(stream, stream, false);
    shell.job = TStopJob::Params;
    for (const int number : c.sent)
      std::raise(number);
    EXPECT_EQ(JOB_StopAsked(), c.stops);
    EXPECT_EQ(shell.update.stopAsked, c.stops) << "the running update is told too";
    // Taken once: a later look adds nothing.
    const QString once = text;
    JOB_StopAsked();
    EXPECT_EQ(text, once);
  }
  const QString leaves = CORE_StopLeaves({TStopJob::Params});
  EXPECT_EQ(text.contains(leaves + QStringLiteral(" Press Ctrl-C again to stop.")), c.warns)
      << text.toStdString();
  EXPECT_EQ(text.contains(CORE_StopNotice({TStopJob::Params})), c.stops) << text.toStdString();
  JOB_ResetForTests();
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopSignals,
                         ::testing::Values(TSignalCase{"SigintOnce", {SIGINT}, false, true},
                                           TSignalCase{"SigintTwice", {SIGINT, SIGINT}, true, true},
                                           TSignalCase{"Sigterm", {SIGTERM}, true, false},
                                           TSignalCase{"Sighup", {SIGHUP}, true, false}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
