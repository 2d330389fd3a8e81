#include "cli/stop_warning.h"

QString CLI_StopWarning(TUpdPhase phase) {
  switch (phase) {
  case TUpdPhase::Preparing:
    return QStringLiteral(
        "Nothing is written yet; stopping now ends the update before its first write. Press "
        "Ctrl-C again to stop.");
  case TUpdPhase::LiveBootArea:
    return QStringLiteral(
        "The running firmware is rewriting the boot loader; a stop waits until it is complete, "
        "erases nothing more and leaves the old application running. Press Ctrl-C again to stop "
        "after the boot loader.");
  case TUpdPhase::InCircuit:
    return QStringLiteral(
        "Stopping now leaves the boot area partly written; the next run recovers the instrument "
        "in circuit. Press Ctrl-C again to stop after the current row.");
  case TUpdPhase::BootLoader:
    return QStringLiteral(
        "Stopping now leaves the application partly written (before the boot loader's erase: the "
        "old application, untouched); the boot loader stays intact and a later update completes "
        "it. Press Ctrl-C again to stop after the current row.");
  case TUpdPhase::Finishing:
    return QStringLiteral("The firmware is written and being checked; the update ends on its own.");
  }
  return {};
}

QString CLI_StopNotice(TUpdPhase phase) {
  switch (phase) {
  case TUpdPhase::Preparing: return QStringLiteral("Stopping before the first write.");
  case TUpdPhase::LiveBootArea: return QStringLiteral("Stopping after the boot loader.");
  case TUpdPhase::InCircuit:
  case TUpdPhase::BootLoader: return QStringLiteral("Stopping after the current row.");
  case TUpdPhase::Finishing: return QStringLiteral("Nothing left to stop; the update ends on its own.");
  }
  return {};
}
