#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace {
const QByteArray callText = QByteArrayLiteral("Juhu");
constexpr int connectMs = 1000;
constexpr int connectTries = 5;
constexpr int retryPauseMs = 200;
} // namespace

QString SYS_InstanceName() { return QStringLiteral("Korvanite-%1").arg(getuid()); }

TSingleInstance::TSingleInstance(QObject *parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() { release(); }

bool TSingleInstance::SYS_CheckSingleInstance() {
  const QString name = SYS_InstanceName();
  lock_ = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock")));
  // Only a lock whose process is gone is stale, however old it is: the
  // running tool holds it for as long as it runs.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) {
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::readCall);
    server_->listen(name);
    return true;
  }
  lock_.reset();
  // The first instance may still be starting: give its server a moment.
  for (int attempt = 0; attempt < connectTries; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(connectMs)) {
      socket.write(callText);
      socket.waitForBytesWritten(connectMs);
      socket.disconnectFromServer();
      break;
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
  lock_.reset();
}
