#pragma once
// A go-between for the virtual adapter protocol: korvanite-cli talks to it
// as to the simulator, it passes every request line on and the answer back,
// and before passing the holdAt-th request on (counted over every
// connection) it runs onHold. The command is then waiting for that answer:
// whatever onHold does happens at a known point of the run.
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TSignalRelay {
public:
  TSignalRelay(const QString &simEndpoint, int holdAtRequest, std::function<void()> whileHeld)
      : simPort(simEndpoint.section(QLatin1Char(':'), -1).toUShort()), holdAt(holdAtRequest),
        onHold(std::move(whileHeld)) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
      return;
    endpoint = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    acceptor = std::thread([this] { acceptAll(); });
  }
  ~TSignalRelay() {
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      for (const int fd : open)
        ::shutdown(fd, SHUT_RDWR);
    }
    if (acceptor.joinable())
      acceptor.join();
    for (std::thread &t : connections)
      t.join();
    for (const int fd : open)
      ::close(fd);
  }

  QString endpoint;
  std::atomic<int> requests{0};

private:
  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  struct TLineReader {
    int fd;
    std::string buffer;
    bool next(std::string &line) {
      for (;;) {
        const size_t end = buffer.find('\n');
        if (end != std::string::npos) {
          line = buffer.substr(0, end + 1);
          buffer.erase(0, end + 1);
          return true;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
          return false;
        buffer.append(chunk, size_t(n));
      }
    }
  };
  static bool sendAll(int fd, const std::string &text) {
    for (size_t sent = 0; sent < text.size();) {
      const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      sent += size_t(n);
    }
    return true;
  }
  void acceptAll() {
    for (;;) {
      const int client = ::accept(listener, nullptr, nullptr);
      if (client < 0)
        return;
      const int sim = ::socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in address = loopback(simPort);
      if (::connect(sim, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(client);
        ::close(sim);
        continue;
      }
      const std::lock_guard<std::mutex> lock(mutex);
      open.insert(open.end(), {client, sim});
      connections.emplace_back([this, client, sim] { pass(client, sim); });
    }
  }
  void pass(int client, int sim) {
    TLineReader fromClient{client, {}};
    TLineReader fromSim{sim, {}};
    std::string line;
    while (fromClient.next(line)) {
      if (++requests == holdAt && onHold)
        onHold();
      std::string answer;
      if (!sendAll(sim, line) || !fromSim.next(answer) || !sendAll(client, answer))
        break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(sim, SHUT_RDWR);
  }

  uint16_t simPort;
  int holdAt;
  std::function<void()> onHold;
  int listener = -1;
  std::thread acceptor;
  std::mutex mutex;
  std::vector<int> open;
  std::vector<std::thread> connections;
};
