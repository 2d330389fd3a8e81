#include "foundation/tick.h"

#include "foundation/foundation_state.h"
#include "foundation/shell.h"

#include <QThread>
#include <ctime>

namespace {
int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

uint32_t SYS_GetTick() {
  const auto &source = FOUNDATION().tickSource;
  if (source)
    return source();
  return uint32_t(monotonicNs() / 1000000);
}

void SYS_SetTickSource(std::function<uint32_t()> source) { FOUNDATION().tickSource = std::move(source); }

int64_t SYS_PerfFrequency() { return 1000000000; }

int64_t SYS_PerfCounter() { return monotonicNs(); }

int64_t SYS_PerfCounts(int32_t us) { return int64_t(us) * SYS_PerfFrequency() / 1000000; }

void SYS_WaitMs(uint32_t ms) {
  const uint32_t end = SYS_GetTick() + ms;
  // Signed distance, so the comparison survives the 2^32 wrap.
  while (true) {
    SHELL().pumpMessages();
    const auto left = int32_t(end - SYS_GetTick());
    if (left <= 0)
      break;
    // Sleep a little instead of spinning; a replaced clock advances by itself.
    if (!FOUNDATION().tickSource)
      QThread::msleep(1);
  }
}

void SYS_WaitUs(int32_t us) {
  // Long waits sleep, as SYS_WaitMs does; the last stretch spins, so short
  // waits keep their precision.
  constexpr int64_t spinNs = 2000000;
  const int64_t end = SYS_PerfCounter() + SYS_PerfCounts(us);
  do {
    SHELL().pumpMessages();
    if (end - SYS_PerfCounter() > spinNs)
      QThread::msleep(1);
  } while (SYS_PerfCounter() < end);
}
