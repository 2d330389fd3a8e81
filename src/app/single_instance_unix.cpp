#include "app/single_instance.h"

#include "foundation/platform.h"

#include <QDir>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray callText = QByteArrayLiteral("Juhu");
constexpr int connectMs = 1000;
constexpr int connectTries = 5;
constexpr int retryPauseMs = 200;

bool isPrivateFolder(const QString &path) {
  struct stat info {};
  return !path.isEmpty() && lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

QString ownRuntimeFolder() {
  QString base = SYS_GetEnv(QStringLiteral("XDG_CACHE_HOME"));
  if (base.isEmpty())
    base = QDir::homePath() + QStringLiteral("/.cache");
  const QString folder = base + QStringLiteral("/Korvanite/run");
  QDir().mkpath(folder);
  // mkpath honours the umask; the folder must be ours alone.
  chmod(QFile::encodeName(folder).constData(), 0700);
  return isPrivateFolder(folder) ? folder : QString();
}

// False when the path does not fit a socket address.
bool socketAddress(const QString &path, sockaddr_un &address) {
  const QByteArray name = QFile::encodeName(path);
  address = {};
  address.sun_family = AF_UNIX;
  if (size_t(name.size()) >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  return true;
}

// A stream socket to the running instance, or -1. Connecting and sending
// wait at most connectMs each.
int connectTo(const QString &socketPath) {
  sockaddr_un address{};
  if (!socketAddress(socketPath, address))
    return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  const timeval limit{connectMs / 1000, (connectMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
} // namespace

QString SYS_InstanceName() { return QStringLiteral("Korvanite-%1").arg(getuid()); }

QString SYS_InstanceFolder() {
  const QString runtime = SYS_GetEnv(QStringLiteral("XDG_RUNTIME_DIR"));
  return isPrivateFolder(runtime) ? runtime : ownRuntimeFolder();
}

TSingleInstance::TSingleInstance(QObject *parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() { release(); }

bool TSingleInstance::SYS_CheckSingleInstance() {
  const QString folder = SYS_InstanceFolder();
  if (folder.isEmpty()) {
    refusal_ =
        QStringLiteral("no private runtime folder (XDG_RUNTIME_DIR or ~/.cache/Korvanite/run) is usable");
    failed_ = true;
    return false;
  }
  const QString base = QDir(folder).filePath(SYS_InstanceName());
  const QString socketPath = base + QStringLiteral(".socket");
  lockFd_ =
      open(QFile::encodeName(base + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    refusal_ = QStringLiteral("cannot open the instance lock in %1").arg(folder);
    failed_ = true;
    return false;
  }
  // Whatever the file holds (an old pid, garbage after a crash) does not
  // matter: only a running process holds the lock.
  if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
    listen(socketPath);
    return true;
  }
  close(lockFd_);
  lockFd_ = -1;
  refusal_ =
      callRunningInstance(socketPath)
          ? QStringLiteral("another instance is running for this user; it was asked to come to the front")
          : QStringLiteral("another instance is running for this user but did not answer");
  return false;
}

// A socket that a crashed instance left is replaced. Without a server the
// instance still runs; a second start then only learns that it runs.
void TSingleInstance::listen(const QString &socketPath) {
  sockaddr_un address{};
  if (!socketAddress(socketPath, address))
    return;
  unlink(address.sun_path);
  serverFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (serverFd_ < 0)
    return;
  if (bind(serverFd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
      chmod(address.sun_path, 0600) != 0 || ::listen(serverFd_, SOMAXCONN) != 0) {
    close(serverFd_);
    serverFd_ = -1;
    return;
  }
  socketPath_ = socketPath;
  server_ = new QSocketNotifier(serverFd_, QSocketNotifier::Read, this);
  connect(server_, &QSocketNotifier::activated, this, &TSingleInstance::acceptCalls);
}

bool TSingleInstance::callRunningInstance(const QString &socketPath) const {
  // The first instance may still be starting: give its server a moment.
  for (int attempt = 0; attempt < connectTries; ++attempt) {
    if (const int fd = connectTo(socketPath); fd >= 0) {
      const bool sent =
          send(fd, callText.constData(), size_t(callText.size()), MSG_NOSIGNAL) == callText.size();
      close(fd);
      return sent;
    }
    QThread::msleep(retryPauseMs);
  }
  return false;
}

void TSingleInstance::acceptCalls() {
  for (int fd; (fd = accept4(serverFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
    TCall &call = calls_[fd];
    call.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(call.notifier, &QSocketNotifier::activated, this, [this, fd] { readCall(fd); });
  }
}

// A call is read until the caller hangs up; it needs no answer.
void TSingleInstance::readCall(int fd) {
  TCall &call = calls_[fd];
  char chunk[64];
  ssize_t got = 0;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
    call.received.append(chunk, got);
  if (got < 0 && (errno == EAGAIN || errno == EINTR))
    return;
  const bool called = call.received.contains(callText);
  endCall(fd);
  if (called)
    emit calledByAnotherStart();
}

void TSingleInstance::endCall(int fd) {
  const auto it = calls_.find(fd);
  if (it == calls_.end())
    return;
  it->second.notifier->setEnabled(false);
  it->second.notifier->deleteLater();
  close(fd);
  calls_.erase(it);
}

void TSingleInstance::release() {
  while (!calls_.empty())
    endCall(calls_.begin()->first);
  if (server_ != nullptr) {
    server_->setEnabled(false);
    delete server_;
    server_ = nullptr;
  }
  if (serverFd_ >= 0) {
    close(serverFd_);
    serverFd_ = -1;
    unlink(QFile::encodeName(socketPath_).constData());
  }
  if (lockFd_ >= 0) {
    close(lockFd_);
    lockFd_ = -1;
  }
}
