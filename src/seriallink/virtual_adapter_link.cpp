#include "seriallink/virtual_adapter_link.h"

#include <QDeadlineTimer>
#include <cctype>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QString TVirtualEndpoint::text() const {
  return (host.contains(':') ? '[' + host + ']' : host) + ':' + QString::number(port);
}

bool VA_ParseEndpoint(const QString &text, TVirtualEndpoint &endpoint) {
  const QString trimmed = text.trimmed();
  const qsizetype colon = trimmed.lastIndexOf(':');
  if (colon <= 0)
    return false;
  QString host = trimmed.left(colon);
  if (host.startsWith('[') && host.endsWith(']'))
    host = host.mid(1, host.size() - 2);
  if (host.isEmpty() || host.contains(' ') || (host.contains(':') && !trimmed.startsWith('[')))
    return false;
  bool ok = false;
  const uint port = trimmed.mid(colon + 1).toUInt(&ok);
  if (!ok || port == 0 || port > 65535)
    return false;
  endpoint.host = host;
  endpoint.port = quint16(port);
  return true;
}

namespace {
// The longest answer is RX with 65536 bytes as hex pairs.
constexpr qint64 MaxAnswerLength = 2 * 65536 + 64;

// Waits until fd is ready for events; false when the time is up first.
bool waitReady(int fd, short events, const QDeadlineTimer &deadline) {
  pollfd watched{fd, events, 0};
  for (;;) {
    const int result = poll(&watched, 1, int(deadline.remainingTime()));
    if (result >= 0 || errno != EINTR)
      return result > 0;
  }
}

// A connected socket to one of the host's addresses, or -1.
int connectSocket(const TVirtualEndpoint &endpoint, const QDeadlineTimer &deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(endpoint.host.toUtf8().constData(), QByteArray::number(endpoint.port).constData(), &hints,
                  &found) != 0)
    return -1;
  int fd = -1;
  for (const addrinfo *address = found; address != nullptr && fd < 0 && !deadline.hasExpired();
       address = address->ai_next) {
    fd = socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      continue;
    int error = 0;
    socklen_t length = sizeof error;
    const bool connected = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0 ||
                           (errno == EINPROGRESS && waitReady(fd, POLLOUT, deadline) &&
                            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0);
    if (!connected) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}
} // namespace

bool TVirtualAdapterLink::connectTo(const TVirtualEndpoint &endpoint, int limitMs) {
  disconnect();
  const QDeadlineTimer deadline(limitMs);
  fd = connectSocket(endpoint, deadline);
  gone = fd < 0;
  silent = gone && deadline.hasExpired();
  if (gone)
    return false;
  // One short request at a time: waiting to coalesce them only adds delay.
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

bool TVirtualAdapterLink::exchange(const QByteArray &request, QByteArray &answer, int limitMs) {
  answer.clear();
  if (gone)
    return false;
  silent = false;
  return (writeAll(request + '\n', limitMs) && readLine(answer, limitMs)) || fail();
}

bool TVirtualAdapterLink::writeAll(const QByteArray &bytes, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  for (qsizetype sent = 0; sent < bytes.size();) {
    const ssize_t result = send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (result > 0)
      sent += result;
    else if (result < 0 && errno != EAGAIN && errno != EINTR)
      return false;
    else if (!waitReady(fd, POLLOUT, deadline)) {
      silent = deadline.hasExpired();
      return false;
    }
  }
  return true;
}

bool TVirtualAdapterLink::readLine(QByteArray &answer, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  qsizetype end = received.indexOf('\n');
  while (end < 0) {
    if (received.size() > MaxAnswerLength)
      return false;
    if (!waitReady(fd, POLLIN, deadline)) {
      silent = deadline.hasExpired();
      return false;
    }
    if (!receive())
      return false;
    end = received.indexOf('\n');
  }
  qsizetype length = end;
  while (length > 0 && received[length - 1] == '\r')
    --length;
  answer = received.left(length);
  received.remove(0, end + 1);
  return true;
}

bool TVirtualAdapterLink::receive() {
  char chunk[16384];
  for (;;) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      received.append(chunk, got);
      if (size_t(got) < sizeof chunk)
        return true;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return got < 0 && errno == EAGAIN;
    }
  }
}

bool TVirtualAdapterLink::fail() {
  disconnect();
  return false;
}

bool TVirtualAdapterLink::stillConnected() {
  if (gone)
    return false;
  // The server never speaks unasked, so this only picks up a close.
  return receive() || fail();
}

void TVirtualAdapterLink::disconnect() {
  gone = true;
  if (fd >= 0)
    close(fd);
  fd = -1;
  received.clear();
}

bool VA_HexToBytes(QByteArrayView hex, QByteArray &bytes) {
  if (hex.size() % 2 != 0)
    return false;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      return false;
  }
  bytes = QByteArray::fromHex(hex.toByteArray());
  return true;
}
