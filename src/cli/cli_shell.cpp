#include "cli/cli_shell.h"

#include "cli/cli_output.h"
#include "cli/stop_warning.h"
#include "firmware/update_progress_text.h"
#include "foundation/job.h"
#include "foundation/tick.h"

#include <csignal>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t interrupts = 0;

extern "C" void countInterrupt(int) { interrupts = interrupts + 1; }
} // namespace

bool TCliShell::stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

TCliShell::TCliShell(QTextStream &o, QTextStream &e, bool onTerminal) : out(o), err(e), terminal(onTerminal) {
  interrupts = 0;
  struct sigaction action {};
  action.sa_handler = countInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  SHELL_Install(this);
}

TCliShell::~TCliShell() {
  SHELL_Install(nullptr);
  std::signal(SIGINT, SIG_DFL);
}

// The first Ctrl-C only warns; the second stops after the row in hand.
void TCliShell::pumpMessages() {
  const int seen = interrupts;
  if (seen == interruptsSeen)
    return;
  // Asked first, so that the bar is not drawn again below the texts.
  const bool stop = seen >= 2;
  if (stop)
    update.stopAsked = true;
  if (interruptsSeen == 0)
    writeAboveBar(err, CLI_StopWarning(update.progress.phase));
  if (stop)
    writeAboveBar(err, CLI_StopNotice(update.progress.phase));
  interruptsSeen = seen;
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
