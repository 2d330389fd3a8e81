#include "sim_pty_port_unix.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void closeFd(int &fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}
} // namespace

SimPtyPort::~SimPtyPort() { stop(); }

bool SimPtyPort::fail(const char *what) {
  error_ = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
  stop();
  return false;
}

bool SimPtyPort::start() {
  stop();
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0)
    return fail("posix_openpt");
  char name[128] = {};
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0)
    return fail("pseudo-terminal set-up");
  slave_ = ::open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0)
    return fail("open of the terminal side");
  // Raw until a client sets its own mode: no echo of replies back to us.
  termios mode{};
  if (tcgetattr(slave_, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(slave_, TCSANOW, &mode);
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0)
    return fail("pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  path_ = QString::fromLocal8Bit(name);
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
  return true;
}

void SimPtyPort::stop() {
  if (thread_.joinable()) {
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &wake, 1);
    thread_.join();
  }
  closeFd(wakeRead_);
  closeFd(wakeWrite_);
  closeFd(slave_);
  closeFd(master_);
  path_.clear();
}

void SimPtyPort::run() {
  struct Pending {
    int64_t dueMs;
    QByteArray bytes;
  };
  std::deque<Pending> pending;
  char buffer[4096];
  while (!stopping_) {
    const int64_t now = nowMs();
    while (!pending.empty() && pending.front().dueMs <= now) {
      const QByteArray &bytes = pending.front().bytes;
      [[maybe_unused]] const auto written = ::write(master_, bytes.constData(), size_t(bytes.size()));
      pending.pop_front();
    }
    const int waitMs = pending.empty() ? -1 : int(std::max<int64_t>(0, pending.front().dueMs - now));
    pollfd fds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(fds, 2, waitMs) < 0 && errno != EINTR)
      break;
    if (!(fds[0].revents & POLLIN))
      continue;
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count <= 0)
      continue;
    const int64_t arrived = nowMs();
    for (const SimReply &reply : instrument_.receive(reader_, QByteArray(buffer, int(count)))) {
      int64_t due = arrived + reply.delayMs;
      if (!pending.empty())
        due = std::max(due, pending.back().dueMs);
      pending.push_back({due, reply.bytes});
    }
  }
}
