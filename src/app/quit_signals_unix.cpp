#include "app/quit_signals.h"

#include "foundation/job.h"
#include "foundation/log.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
std::array<int, 2> pair{-1, -1};
constexpr std::array<int, 3> quitSignals{SIGTERM, SIGHUP, SIGINT};

extern "C" void noteSignal(int number) {
  const char byte = char(number);
  // Nothing else is safe in a handler; a full socket means a quit is on
  // its way already.
  [[maybe_unused]] const ssize_t written = ::write(pair[0], &byte, 1);
}
} // namespace

TQuitSignals::TQuitSignals(QObject *parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair.data()) != 0)
    return;
  notifier_ = new QSocketNotifier(pair[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TQuitSignals::received);
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : quitSignals)
    ::sigaction(number, &action, nullptr);
}

TQuitSignals::~TQuitSignals() {
  for (const int number : quitSignals)
    std::signal(number, SIG_DFL);
  for (int &fd : pair) {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
}

void TQuitSignals::received() {
  char byte = 0;
  while (::read(pair[1], &byte, 1) == 1)
    LOG_Write(QStringLiteral("signal=<%1>").arg(int(byte)));
  SYS_Quit();
}
