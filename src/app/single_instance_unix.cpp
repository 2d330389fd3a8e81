#include "app/single_instance.h"

#include "foundation/platform.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    QLocalServer::removeServer(socketPath);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::readCall);
    server_->listen(socketPath);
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

bool TSingleInstance::callRunningInstance(const QString &socketPath) const {
  // The first instance may still be starting: give its server a moment.
  for (int attempt = 0; attempt < connectTries; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(connectMs)) {
      socket.write(callText);
      const bool sent = socket.waitForBytesWritten(connectMs);
      socket.disconnectFromServer();
      return sent;
    }
    QThread::msleep(retryPauseMs);
  }
  return false;
}

void TSingleInstance::readCall() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->readAll().contains(callText))
        emit calledByAnotherStart();
    });
  }
}

void TSingleInstance::release() {
  if (server_ != nullptr)
    server_->close();
  if (lockFd_ >= 0) {
    close(lockFd_);
    lockFd_ = -1;
  }
}
