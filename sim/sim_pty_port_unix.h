#pragma once
// The instrument on a pseudo-terminal: a plain serial port (no CBUS pins)
// that a client opens by its path, as it would a COM port.
#include "sim_frame.h"
#include "sim_instrument.h"

#include <QString>
#include <atomic>
#include <thread>

class SimPtyPort {
public:
  explicit SimPtyPort(SimInstrument &instrument) : instrument_(instrument) {}
  ~SimPtyPort();
  SimPtyPort(const SimPtyPort &) = delete;
  SimPtyPort &operator=(const SimPtyPort &) = delete;

  // False with errorText() when no pseudo-terminal can be had.
  bool start();
  void stop();
  // The terminal's path for clients, e.g. "/dev/pts/4".
  QString path() const { return path_; }
  QString errorText() const { return error_; }

private:
  void run();
  bool fail(const char *what);

  SimInstrument &instrument_;
  SimFrameReader reader_;
  int master_ = -1;
  // Held open so the master never sees a hang-up between clients.
  int slave_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  QString path_;
  QString error_;
};
