// Answer lines of a virtual adapter server, as the client takes them apart
// and as it reads them from the socket. A server thread on the loopback
// answers each request line with the next line of the input and closes the
// connection when the input ends (a last line without a line end is sent
// before the close), so the client's line reading, its limits and its error
// paths all run. A line "~N TEXT" stands for TEXT followed by N zeros, so a
// short input reaches the answer length limit.
#include "seriallink/virtual_adapter_backend.h"
#include "seriallink/virtual_adapter_link.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// How soon the server notices the end of an input.
constexpr int pollMs = 2;

QList<QByteArray> answersOf(const QByteArray &input) {
  QList<QByteArray> answers = input.split('\n');
  for (QByteArray &answer : answers) {
    if (!answer.startsWith('~'))
      continue;
    const qsizetype blank = answer.indexOf(' ');
    const int zeros = std::min(answer.mid(1, blank < 0 ? -1 : blank - 1).toInt(), 200000);
    answer = (blank < 0 ? QByteArray() : answer.mid(blank + 1)) + QByteArray(std::max(zeros, 0), '0');
  }
  return answers;
}

// The fake endpoint: one connection at a time, one answer per request line.
class TAnswerServer {
public:
  TAnswerServer() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      abort();
    port = ntohs(address.sin_port);
  }

  void serve(const QList<QByteArray> &lines) {
    answers = lines;
    next = 0;
    stop = false;
    thread = std::thread([this] {
      while (!stop)
        if (wait(listener))
          if (const int connection = accept(listener, nullptr, nullptr); connection >= 0)
            answer(connection);
    });
  }

  void finish() {
    stop = true;
    thread.join();
  }

  quint16 port = 0;

private:
  bool wait(int fd) const {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, pollMs) > 0;
  }

  void answer(int connection) {
    QByteArray received;
    while (!stop && next < answers.size()) {
      if (!wait(connection))
        continue;
      char chunk[4096];
      const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0)
        break;
      received.append(chunk, got);
      for (qsizetype end = received.indexOf('\n'); end >= 0 && next < answers.size();
           end = received.indexOf('\n')) {
        received.remove(0, end + 1);
        const bool last = next + 1 == answers.size();
        const QByteArray line = answers[next++] + (last ? "" : "\n");
        if (send(connection, line.constData(), size_t(line.size()), MSG_NOSIGNAL) < 0)
          next = answers.size();
      }
    }
    close(connection);
  }

  int listener = -1;
  std::thread thread;
  std::atomic<bool> stop{false};
  QList<QByteArray> answers;
  qsizetype next = 0;
};

void checkStatus(int status) {
  if (status < 0 || status > 17)
    abort();
}

// What the port object does with an adapter, every answer checked against
// what was asked.
void drive(TFtdiAdapter &adapter) {
  checkStatus(adapter.setBaudRate(500000));
  checkStatus(adapter.setDataCharacteristics(8, 0, 0));
  checkStatus(adapter.purge(3));
  checkStatus(adapter.setTimeouts(5, 5));
  uint32_t word = 0;
  checkStatus(adapter.getQueueStatus(word));
  checkStatus(adapter.getModemStatus(word));
  char buffer[16];
  int got = -1;
  checkStatus(adapter.read(buffer, int(sizeof buffer), got));
  if (got < 0 || got > int(sizeof buffer))
    abort();
  int written = -1;
  checkStatus(adapter.write("\x01\x02\x03", 3, written));
  if (written < 0 || written > 3)
    abort();
  uint8_t pins = 0;
  checkStatus(adapter.setBitMode(0xF1, 0x20));
  checkStatus(adapter.getBitMode(pins));
  QByteArray samples;
  const int status = adapter.bitBang(QByteArray("\xF0\xF1\xF0", 3), {1, 3}, samples);
  checkStatus(status);
  if (status == FT_OK && samples.size() != 2)
    abort();
  checkStatus(adapter.checkAlive());
  checkStatus(adapter.close());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_adapter_answers";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static TAnswerServer server;

  const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  TVirtualAdapterInfo info;
  if (VA_ParseInfo(input, info) && (info.serial.isEmpty() || info.serial.size() > 15 || info.comNumber < 0))
    abort();
  QByteArray bytes;
  if (VA_HexToBytes(input, bytes) && bytes.size() * 2 != input.size())
    abort();
  TVirtualEndpoint endpoint;
  VA_ParseEndpoint(QString::fromLatin1(input), endpoint);

  server.serve(answersOf(input));
  const std::shared_ptr<TFtdiBackend> backend =
      FTDI_CreateVirtualBackend({QStringLiteral("127.0.0.1:%1").arg(server.port)});
  const std::vector<TFtdiDeviceInfo> devices = backend->listDevices();
  for (const TFtdiDeviceInfo &device : devices)
    if (device.serial.isEmpty() || device.serial.size() > 15 || device.comNumber < 0)
      abort();
  int status = -1;
  std::unique_ptr<TFtdiAdapter> adapter =
      backend->openBySerial(devices.empty() ? QStringLiteral("SIM48001") : devices.front().serial, status);
  checkStatus(status);
  if ((status == FT_OK) != (adapter != nullptr))
    abort();
  if (adapter)
    drive(*adapter);
  adapter.reset();
  server.finish();
  return 0;
}
