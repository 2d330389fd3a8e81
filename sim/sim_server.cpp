#include "sim_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <future>

namespace {
// A request line longer than this is no client of ours.
constexpr qsizetype maxLineLength = 2 * 65536 + 64;

void serve(QTcpSocket *socket, SimAdapter &adapter, const SimAdapterName &name) {
  auto session = std::make_shared<SimSession>(adapter, name);
  // One buffer for every line of the connection: a read with a size limit
  // would allocate that limit each time.
  auto buffer = std::make_shared<QByteArray>(maxLineLength + 2, Qt::Uninitialized);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, session, buffer] {
    while (socket->canReadLine()) {
      const qint64 length = socket->readLine(buffer->data(), buffer->size());
      if (length <= 0 || buffer->at(length - 1) != '\n') {
        socket->abort();
        return;
      }
      const SimAnswer answer = session->handle(QByteArray(buffer->constData(), length - 1));
      if (answer.dropConnection) {
        socket->abort();
        return;
      }
      if (answer.silent)
        continue;
      socket->write(answer.line + '\n');
      if (answer.closeAfter) {
        socket->disconnectFromHost();
        return;
      }
    }
    if (socket->bytesAvailable() > maxLineLength)
      socket->abort();
  });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, session] {
    session->release();
    socket->deleteLater();
  });
}
} // namespace

class SimServer::Thread : public QThread {
public:
  Thread(SimAdapter &adapter, const SimAdapterName &name, quint16 port)
      : adapter_(adapter), name_(name), port_(port) {}
  std::future<quint16> listening() { return listening_.get_future(); }

protected:
  void run() override {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port_)) {
      listening_.set_value(0);
      return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
      while (QTcpSocket *socket = server.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (adapter_.unplugged())
          socket->abort(), socket->deleteLater();
        else
          serve(socket, adapter_, name_);
      }
    });
    // A pulled USB plug is noticed by the host without a request: drop every
    // connection as soon as the adapter is unplugged.
    QTimer plugWatch;
    QObject::connect(&plugWatch, &QTimer::timeout, &server, [this, &server] {
      if (!adapter_.unplugged())
        return;
      for (QTcpSocket *socket : server.findChildren<QTcpSocket *>())
        socket->abort();
    });
    plugWatch.start(10);
    listening_.set_value(server.serverPort());
    exec();
  }

private:
  SimAdapter &adapter_;
  SimAdapterName name_;
  quint16 port_;
  std::promise<quint16> listening_;
};

SimServer::SimServer(SimAdapter &adapter, SimAdapterName name) : adapter_(adapter), name_(std::move(name)) {}

SimServer::~SimServer() { stop(); }

bool SimServer::start(quint16 port) {
  stop();
  thread_ = std::make_unique<Thread>(adapter_, name_, port);
  auto listening = thread_->listening();
  thread_->start();
  port_ = listening.get();
  if (port_ == 0) {
    stop();
    return false;
  }
  return true;
}

quint16 SimServer::port() const { return port_; }

QString SimServer::endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

void SimServer::stop() {
  if (!thread_)
    return;
  thread_->quit();
  thread_->wait();
  thread_.reset();
  port_ = 0;
}
