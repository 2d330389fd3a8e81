#pragma once
// One TCP connection to a virtual adapter: a request line out, exactly one
// answer line back. Blocking; no answer within the limit, or a closed
// connection, means the adapter is gone for good. Plain sockets: Qt's would
// load Qt Network and its libraries into every start of the tool.
#include <QByteArray>
#include <QString>
#include <algorithm>

struct TVirtualEndpoint {
  QString host;
  quint16 port = 0;
  QString text() const;
};

// "host:port" (IPv6 hosts in brackets); false for anything else.
bool VA_ParseEndpoint(const QString &text, TVirtualEndpoint &endpoint);

inline constexpr int VA_AnswerLimitMs = 2000;
// Connecting and requests that carry no data get much less: a server that
// accepts but never answers must not stall the window's event loop.
inline constexpr int VA_QuickAnswerLimitMs = 200;
// A request that carries data may also take the data's time on the wire
// (500000 baud, 10 bits a byte: 50 bytes a millisecond), never more than
// the full limit. A short frame to a frozen server costs the short wait.
inline int VA_DataAnswerLimitMs(qsizetype bytes) {
  return int(std::min<qsizetype>(VA_QuickAnswerLimitMs + bytes / 50, VA_AnswerLimitMs));
}
// An endpoint that timed out during discovery is left alone this long.
inline constexpr int VA_QuietAfterTimeoutMs = 5000;

class TVirtualAdapterLink {
public:
  TVirtualAdapterLink() = default;
  ~TVirtualAdapterLink() { disconnect(); }
  TVirtualAdapterLink(const TVirtualAdapterLink &) = delete;
  TVirtualAdapterLink &operator=(const TVirtualAdapterLink &) = delete;

  bool connectTo(const TVirtualEndpoint &endpoint, int limitMs = VA_QuickAnswerLimitMs);
  // False when the adapter is gone (now or before).
  bool exchange(const QByteArray &request, QByteArray &answer, int limitMs = VA_AnswerLimitMs);
  bool isGone() const { return gone; }
  // The last request, or the connection, failed for want of an answer within
  // its limit (a frozen server), not because the server closed it.
  bool unanswered() const { return silent; }
  // Notices a connection the server has closed, without a request.
  bool stillConnected();
  void disconnect();

private:
  bool writeAll(const QByteArray &bytes, int limitMs);
  bool readLine(QByteArray &answer, int limitMs);
  // What arrived, added to received; false when the connection is closed.
  bool receive();
  bool fail();

  int fd = -1;
  QByteArray received; // past the last answer line taken
  bool gone = true;
  bool silent = false;
};

// Byte data travels as hex pairs; false for odd length or a non-hex digit.
bool VA_HexToBytes(QByteArrayView hex, QByteArray &bytes);
