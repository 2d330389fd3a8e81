#include "sim_clock.h"

#include <chrono>

std::shared_ptr<SimClock> SimClock::system() { return std::shared_ptr<SimClock>(new SimClock(false, 0)); }

std::shared_ptr<SimClock> SimClock::manual(int64_t startMs) {
  return std::shared_ptr<SimClock>(new SimClock(true, startMs));
}

int64_t SimClock::nowMs() const {
  if (manual_)
    return manualNow_.load();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SimClock::nowUs() const {
  if (manual_)
    return manualNow_.load() * 1000;
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SimClock::advanceTo(int64_t ms) {
  int64_t now = manualNow_.load();
  while (ms > now && !manualNow_.compare_exchange_weak(now, ms)) {
  }
}
