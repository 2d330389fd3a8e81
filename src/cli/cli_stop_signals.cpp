#include "cli/cli_stop_signals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t interruptCount = 0;
volatile std::sig_atomic_t endCount = 0;
constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void countStopSignal(int number) {
  if (number == SIGINT)
    interruptCount = interruptCount + 1;
  else
    endCount = endCount + 1;
}
} // namespace

TCliStopSignals::TCliStopSignals() {
  struct sigaction action {};
  action.sa_handler = countStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t caught;
  sigemptyset(&caught);
  for (const int number : stopSignals) {
    sigaction(number, &action, nullptr);
    sigaddset(&caught, number);
  }
  // update --all starts its runs with these blocked, so a stop passed on
  // early waits for this handler instead of killing the run.
  sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

TCliStopSignals::~TCliStopSignals() {
  for (const int number : stopSignals)
    std::signal(number, SIG_DFL);
}

int TCliStopSignals::interrupts() { return interruptCount; }
int TCliStopSignals::ends() { return endCount; }
