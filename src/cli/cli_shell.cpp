#include "cli/cli_shell.h"

#include "cli/stop_warning.h"
#include "firmware/update_state.h"
#include "foundation/job.h"
#include "foundation/tick.h"

#include <csignal>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t interrupts = 0;

extern "C" void countInterrupt(int) { interrupts = interrupts + 1; }

constexpr int barWidth = 30;

QString timeLeft(uint32_t elapsedMs, int position, int maximum) {
  if (position <= 0)
    return QStringLiteral("--:--");
  const uint64_t leftS = uint64_t(elapsedMs) * uint64_t(maximum - position) / uint64_t(position) / 1000;
  return QStringLiteral("%1:%2")
      .arg(leftS / 60, 2, 10, QLatin1Char('0'))
      .arg(leftS % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

TCliShell::TCliShell(QTextStream &o, QTextStream &e) : out(o), err(e), terminal(isatty(STDERR_FILENO) != 0) {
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
  endBar();
  if (interruptsSeen == 0)
    err << CLI_StopWarning(UPD().phase) << Qt::endl;
  if (seen >= 2) {
    err << CLI_StopNotice(UPD().phase) << Qt::endl;
    UPD_RequestStop();
  }
  interruptsSeen = seen;
}

void TCliShell::errorBox(const QString &text) {
  endBar();
  err << text << Qt::endl;
}

void TCliShell::infoBox(const QString &text) {
  endBar();
  err << text << Qt::endl;
}

void TCliShell::jobLine(const QString &text) {
  endBar();
  out << text << Qt::endl;
}

void TCliShell::busyChanged(TBusyPhase phase) {
  if (phase == TBusyPhase::Finishing) {
    endBar();
    UI_SetAbortFlag();
  }
}

void TCliShell::progressChanged(int maximum, int position) {
  if (position == 0 || lastTenth < 0) {
    spanStart = SYS_GetTick();
    lastTenth = 0;
  }
  const int percent = maximum > 0 ? int(int64_t(position) * 100 / maximum) : 100;
  if (terminal) {
    const int filled = percent * barWidth / 100;
    err << '\r' << '[' << QString(filled, QLatin1Char('#')) << QString(barWidth - filled, QLatin1Char('.'))
        << "] " << QStringLiteral("%1").arg(percent, 3) << "% "
        << timeLeft(SYS_GetTick() - spanStart, position, maximum) << " left";
    err.flush();
    barShown = true;
  } else if (percent / 10 > lastTenth) {
    lastTenth = percent / 10;
    err << "progress " << lastTenth * 10 << '%' << Qt::endl;
  }
}

void TCliShell::endBar() {
  if (!barShown)
    return;
  err << Qt::endl;
  barShown = false;
}
