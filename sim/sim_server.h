#pragma once
// Serves one simulated adapter over the virtual adapter protocol on a
// loopback TCP port, from a thread of its own, so a test can drive it with
// blocking clients in its own thread.
#include "sim_adapter.h"
#include "sim_session.h"

#include <QString>
#include <memory>

class SimServer {
public:
  explicit SimServer(SimAdapter &adapter, SimAdapterName name = {});
  ~SimServer();
  SimServer(const SimServer &) = delete;
  SimServer &operator=(const SimServer &) = delete;

  // Listens on 127.0.0.1 only; port 0 takes any free port. False when the
  // port cannot be had.
  bool start(quint16 port = 0);
  void stop();
  quint16 port() const;
  // "127.0.0.1:<port>", the form the tool's endpoint list takes.
  QString endpoint() const;

private:
  class Thread;
  SimAdapter &adapter_;
  SimAdapterName name_;
  std::unique_ptr<Thread> thread_;
  quint16 port_ = 0;
};
