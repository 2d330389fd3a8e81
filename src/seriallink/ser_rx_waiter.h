#pragma once
// Waits on the port with short blocking reads instead of polling its
// receive queue in a tight loop, so a waiting loop leaves the CPU idle.
#include <QByteArray>
#include <cstdint>

class TRxWaiter {
public:
  // The port's read time-out is put back to restoreTimeoutMs at the end.
  explicit TRxWaiter(int32_t restoreTimeoutMs)
      : restoreTimeout(restoreTimeoutMs), readTimeout(restoreTimeoutMs) {}
  ~TRxWaiter();
  TRxWaiter(const TRxWaiter &) = delete;
  TRxWaiter &operator=(const TRxWaiter &) = delete;

  // Whatever waits now, or what arrives within waitMs. False when the port
  // is gone: nothing can arrive then, and waiting on would only spin.
  bool next(int32_t waitMs, QByteArray &bytes);
  // Up to count bytes: the read returns as soon as count are in, else after
  // waitMs (at most one slice). False when the port is gone.
  bool read(int32_t count, int32_t waitMs, QByteArray &bytes);

  // Longest single wait on the adapter while nothing arrives; a read returns
  // as soon as its bytes are in, so this bounds only how often a deadline is
  // looked at, never how late a byte is seen.
  static constexpr int32_t waitSliceMs = 25;

private:
  void useSlice(int32_t waitMs);

  int32_t restoreTimeout;
  int32_t readTimeout;
};
