#include "core/stop_words.h"

namespace {
QString updateLeaves(TUpdPhase phase, TUpdErased erased) {
  if (phase == TUpdPhase::Finishing)
    return QStringLiteral("The firmware is written and being checked; the update ends on its own.");
  switch (erased) {
  case TUpdErased::Nothing:
    return phase == TUpdPhase::Preparing
               ? QStringLiteral(
                     "Nothing is written yet; stopping now ends the update before its first write.")
               : QStringLiteral("Nothing is erased yet; stopping now leaves the instrument as it was found.");
  case TUpdErased::BootArea:
    return phase == TUpdPhase::LiveBootArea
               ? QStringLiteral("The running firmware is rewriting the boot loader; a stop waits until it is "
                                "complete, erases nothing more and leaves the old application running.")
               : QStringLiteral(
                     "The boot loader is new and whole; stopping now sends it no erase, and the old "
                     "application starts again.");
  case TUpdErased::Part:
    return phase == TUpdPhase::InCircuit
               ? QStringLiteral("Stopping now leaves the boot area partly written; the next run recovers the "
                                "instrument in circuit.")
               : QStringLiteral("The boot area is written and the application erased; stopping now leaves it "
                                "so, and a later update completes it.");
  case TUpdErased::Application:
    return QStringLiteral(
        "Stopping now leaves the application partly written; the boot loader waits, and the "
        "next update completes it.");
  }
  return {};
}

QString updateNotice(TUpdPhase phase, TUpdErased erased) {
  if (phase == TUpdPhase::Finishing)
    return QStringLiteral("Nothing left to stop; the update ends on its own.");
  switch (erased) {
  case TUpdErased::Nothing:
    return phase == TUpdPhase::Preparing ? QStringLiteral("Stopping before the first write.")
                                         : QStringLiteral("Stopping before the first erase.");
  case TUpdErased::BootArea:
    return phase == TUpdPhase::LiveBootArea ? QStringLiteral("Stopping after the boot loader.")
                                            : QStringLiteral("Stopping before the boot loader's erase.");
  case TUpdErased::Part:
    return phase == TUpdPhase::InCircuit ? QStringLiteral("Stopping after the current row.")
                                         : QStringLiteral("Stopping before the boot loader's erase.");
  case TUpdErased::Application: return QStringLiteral("Stopping after the current row.");
  }
  return {};
}
} // namespace

QString CORE_StopLeaves(const TStopWhere &where) {
  switch (where.job) {
  case TStopJob::Update: return updateLeaves(where.phase, where.erased);
  case TStopJob::UpdateAll:
    return QStringLiteral(
        "Stopping now stops every instrument's update at its next safe point; each one's line says what it "
        "left.");
  case TStopJob::Verify:
    return QStringLiteral(
        "Nothing is written; stopping now ends the compare unproven and leaves the instrument running its "
        "application.");
  case TStopJob::Identify:
    return QStringLiteral(
        "Nothing is written; stopping now ends identify without the part's name and leaves the instrument "
        "running.");
  case TStopJob::Params:
    return QStringLiteral("Nothing is written; stopping now ends the table after the rows read so far.");
  case TStopJob::Export:
    return QStringLiteral(
        "Nothing is written to the instrument; stopping now ends the export without a file.");
  case TStopJob::Import:
    return where.written
               ? QStringLiteral(
                     "Stopping now leaves the rows written so far in the instrument, each read back, and the "
                     "rest as they were; importing the backup undoes them.")
               : QStringLiteral("Nothing is written yet; stopping now ends the import and writes nothing.");
  case TStopJob::Measure:
    return QStringLiteral("Nothing is written; stopping now ends the measurement without figures.");
  case TStopJob::Read:
    return where.written ? QStringLiteral("The executive is being written into executive memory; stopping "
                                          "now leaves program memory untouched and writes no file.")
                         : QStringLiteral("Nothing is written; stopping now ends the read without a file and "
                                          "restarts the instrument.");
  }
  return {};
}

QString CORE_StopNotice(const TStopWhere &where) {
  switch (where.job) {
  case TStopJob::Update: return updateNotice(where.phase, where.erased);
  case TStopJob::UpdateAll: return QStringLiteral("Stopping every instrument's update.");
  case TStopJob::Verify:
  case TStopJob::Identify:
    return QStringLiteral("Stopping at the next step; the instrument is restarted if the pins hold it.");
  case TStopJob::Params:
  case TStopJob::Export: return QStringLiteral("Stopping after the current request.");
  case TStopJob::Import:
    return where.written ? QStringLiteral("Stopping after the current row; the rows written are read back.")
                         : QStringLiteral("Stopping before the first write.");
  case TStopJob::Measure: return QStringLiteral("Stopping after the current measurement.");
  case TStopJob::Read: return QStringLiteral("Stopping after the current row; no file is written.");
  }
  return {};
}

bool CORE_StopHasEffect(const TStopWhere &where) {
  return where.job != TStopJob::Update || where.phase != TUpdPhase::Finishing;
}
