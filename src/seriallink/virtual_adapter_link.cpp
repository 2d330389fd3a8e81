#include "seriallink/virtual_adapter_link.h"

#include <QDeadlineTimer>
#include <cctype>

namespace {
// The longest answer is RX with 65536 bytes as hex pairs.
constexpr qint64 MaxAnswerLength = 2 * 65536 + 64;
} // namespace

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

bool TVirtualAdapterLink::connectTo(const TVirtualEndpoint &endpoint, int limitMs) {
  socket.abort();
  socket.connectToHost(endpoint.host, endpoint.port);
  gone = !socket.waitForConnected(limitMs);
  if (gone) {
    socket.abort();
    return false;
  }
  // One short request at a time: waiting to coalesce them only adds delay.
  socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  return true;
}

bool TVirtualAdapterLink::exchange(const QByteArray &request, QByteArray &answer, int limitMs) {
  answer.clear();
  if (gone)
    return false;
  QDeadlineTimer deadline(limitMs);
  socket.write(request + '\n');
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
      return fail();
  }
  return readLine(answer, limitMs) || fail();
}

bool TVirtualAdapterLink::readLine(QByteArray &answer, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  while (!socket.canReadLine()) {
    if (socket.bytesAvailable() > MaxAnswerLength)
      return false;
    if (!socket.waitForReadyRead(int(deadline.remainingTime())))
      return false;
  }
  // One buffer for every line: a read with a size limit would allocate
  // that limit each time.
  if (lineBuffer.isEmpty())
    lineBuffer.resize(MaxAnswerLength + 2);
  qint64 length = socket.readLine(lineBuffer.data(), lineBuffer.size());
  const char *line = lineBuffer.constData();
  if (length <= 0 || line[length - 1] != '\n')
    return false;
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
    --length;
  answer = QByteArray(line, length);
  return true;
}

bool TVirtualAdapterLink::fail() {
  gone = true;
  socket.abort();
  return false;
}

bool TVirtualAdapterLink::stillConnected() {
  if (gone)
    return false;
  // The server never speaks unasked, so this only picks up a close.
  socket.waitForReadyRead(0);
  return socket.state() == QAbstractSocket::ConnectedState || fail();
}

void TVirtualAdapterLink::disconnect() {
  gone = true;
  socket.abort();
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
