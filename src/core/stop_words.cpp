#include "core/stop_words.h"

namespace {
QString updateLeaves(TUpdPhase phase) {
  switch (phase) {
  case TUpdPhase::Preparing:
    return QStringLiteral("Nothing is written yet; stopping now ends the update before its first write.");
  case TUpdPhase::LiveBootArea:
    return QStringLiteral(
        "The running firmware is rewriting the boot loader; a stop waits until it is complete, erases "
        "nothing more and leaves the old application running.");
  case TUpdPhase::InCircuit:
    return QStringLiteral(
        "Stopping now leaves the boot area partly written; the next run recovers the instrument in "
        "circuit.");
  case TUpdPhase::BootLoader:
    return QStringLiteral(
        "Stopping now leaves the application partly written (before the boot loader's erase: the old "
        "application, untouched); the boot loader stays intact and a later update completes it.");
  case TUpdPhase::Finishing:
    return QStringLiteral("The firmware is written and being checked; the update ends on its own.");
  }
  return {};
}

QString updateNotice(TUpdPhase phase) {
  switch (phase) {
  case TUpdPhase::Preparing: return QStringLiteral("Stopping before the first write.");
  case TUpdPhase::LiveBootArea: return QStringLiteral("Stopping after the boot loader.");
  case TUpdPhase::InCircuit:
  case TUpdPhase::BootLoader: return QStringLiteral("Stopping after the current row.");
  case TUpdPhase::Finishing: return QStringLiteral("Nothing left to stop; the update ends on its own.");
  }
  return {};
}
} // namespace

QString CORE_StopLeaves(const TStopWhere &where) {
  switch (where.job) {
  case TStopJob::Update: return updateLeaves(where.phase);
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
  }
  return {};
}

QString CORE_StopNotice(const TStopWhere &where) {
  switch (where.job) {
  case TStopJob::Update: return updateNotice(where.phase);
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
  }
  return {};
}

bool CORE_StopHasEffect(const TStopWhere &where) {
  return where.job != TStopJob::Update || where.phase != TUpdPhase::Finishing;
}
