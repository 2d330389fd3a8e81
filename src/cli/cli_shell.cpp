#include "cli/cli_shell.h"

#include "cli/cli_output.h"
#include "cli/cli_stop_signals.h"
#include "firmware/update_progress_text.h"
#include "foundation/job.h"
#include "foundation/tick.h"

#include <unistd.h>

bool TCliShell::stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

// Signals counted before it came are taken at its first look.
TCliShell::TCliShell(QTextStream &o, QTextStream &e, bool onTerminal) : out(o), err(e), terminal(onTerminal) {
  SHELL_Install(this);
}

TCliShell::~TCliShell() { SHELL_Install(nullptr); }

void TCliShell::pumpMessages() { pollStop(); }

// The first Ctrl-C only warns; the second, SIGTERM or SIGHUP ask the stop.
void TCliShell::pollStop() {
  const int interrupted = TCliStopSignals::interrupts();
  const int ended = TCliStopSignals::ends();
  if (interrupted == interruptsSeen && ended == endsSeen)
    return;
  const TStopWhere where = stopWhere();
  if (interruptsSeen == 0 && interrupted > 0 && ended == 0)
    notice(CORE_StopLeaves(where) +
           (CORE_StopHasEffect(where) ? QStringLiteral(" Press Ctrl-C again to stop.") : QString()));
  if (ended > endsSeen)
    notice(QStringLiteral("Asked to stop by SIGTERM or SIGHUP."));
  interruptsSeen = interrupted;
  endsSeen = ended;
  if (interrupted >= 2 || ended > 0)
    JOB_RequestStop();
}

void TCliShell::stopRequested() {
  // Asked first, so that the bar is not drawn again below the notice.
  update.stopAsked = true;
  notice(CORE_StopNotice(stopWhere()));
}

// The answer to a stop signal reaches the user at once, whatever the style
// holds back.
void TCliShell::notice(const QString &text) {
  QTextStream *const stderrItself = CLI_NoticeStream();
  if (CLI_Style() == TCliStyle::Lines || stderrItself == nullptr) {
    writeAboveBar(err, text);
    return;
  }
  *stderrItself << text << Qt::endl;
}

TStopWhere TCliShell::stopWhere() const {
  return {job, update.progress.phase, JOB_Written(), update.progress.erased};
}

void TCliShell::infoBox(const QString &text) { writeAboveBar(err, text); }

void TCliShell::jobLine(const QString &text) {
  if (CLI_Style() == TCliStyle::Lines)
    writeAboveBar(out, text);
}

// The job's own result line stays in the log: the command ends with
// result= and, on failure, code= and message=.
void TCliShell::jobResult(const QString &, bool) {}

void TCliShell::busyChanged(TBusyPhase phase) {
  if (phase == TBusyPhase::Finishing) {
    takeBarOff();
    UI_SetAbortFlag();
  }
}

void TCliShell::progressChanged(int maximum, int position) {
  // Once a stop is asked or a step failed the run only winds down: a bar
  // moving on, or a span closed as done, would say otherwise.
  if (update.stopAsked || update.progress.failed || CLI_Style() != TCliStyle::Lines)
    return;
  if (position == 0 || lastTenth < 0) {
    spanStart = SYS_GetTick();
    stages.startSpan(spanStart);
    lastTenth = 0;
    summaryShown = false;
  }
  // The span's end comes again with its close: it is told already.
  if (summaryShown)
    return;
  const QString phase = UPD_StageName(update.progress);
  const uint32_t elapsed = SYS_GetTick() - spanStart;
  const int percent = maximum > 0 ? int(int64_t(position) * 100 / maximum) : 100;
  if (terminal) {
    // The line shrinks as the time left does: clear what the last one left.
    const TStageCount::TShown shown = stages.next(update.progress, position, maximum, SYS_GetTick());
    barText = UPD_ProgressLine(phase, shown.done, shown.total, shown.elapsedMs, shown.leftMs);
    drawBar();
  } else if (percent / 10 > lastTenth) {
    lastTenth = percent / 10;
    err << "progress " << lastTenth * 10 << '%' << (phase.isEmpty() ? QString() : " (" + phase + ')')
        << Qt::endl;
  }
  if (maximum > 0 && position >= maximum) {
    takeBarOff();
    // A span covers several stages: its closing line names the phase.
    err << UPD_ProgressSummary(UPD_PhaseName(update.progress.phase), maximum, elapsed) << Qt::endl;
    summaryShown = true;
  }
}

void TCliShell::takeBarOff() {
  if (!barShown)
    return;
  err << "\r\x1b[K";
  err.flush();
  barShown = false;
}

void TCliShell::writeAboveBar(QTextStream &stream, const QString &text) {
  const bool redraw = barShown && !update.stopAsked && !update.progress.failed;
  takeBarOff();
  stream << text << Qt::endl;
  if (redraw)
    drawBar();
}

void TCliShell::drawBar() {
  err << '\r' << barText << "\x1b[K";
  err.flush();
  barShown = true;
}
