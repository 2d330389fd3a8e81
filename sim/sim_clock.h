#pragma once
// The simulator's time. The system clock serves real clients; a manual clock
// lets an in-process test run time-outs without sleeping through them: a wait
// on it moves it forward instead of blocking.
#include <atomic>
#include <cstdint>
#include <memory>

class SimClock {
public:
  static std::shared_ptr<SimClock> system();
  static std::shared_ptr<SimClock> manual(int64_t startMs = 0);

  int64_t nowMs() const;
  // A manual clock moves in whole milliseconds.
  int64_t nowUs() const;
  bool isManual() const { return manual_; }
  // Manual clocks only; never moves backwards.
  void advanceTo(int64_t ms);
  void advance(int64_t ms) { advanceTo(nowMs() + ms); }

private:
  SimClock(bool manualClock, int64_t startMs) : manual_(manualClock), manualNow_(startMs) {}
  bool manual_;
  std::atomic<int64_t> manualNow_;
};
