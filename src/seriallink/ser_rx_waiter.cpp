#include "seriallink/ser_rx_waiter.h"

#include "seriallink/ser_obj.h"

#include <algorithm>

TRxWaiter::~TRxWaiter() {
  if (readTimeout != restoreTimeout)
    SER().serSetTimeOut(restoreTimeout);
}

void TRxWaiter::useSlice(int32_t waitMs) {
  const int32_t slice = std::clamp(waitMs, int32_t(1), waitSliceMs);
  if (slice != readTimeout) {
    SER().serSetTimeOut(slice);
    readTimeout = slice;
  }
}

bool TRxWaiter::next(int32_t waitMs, QByteArray &bytes) {
  const int32_t waiting = SER().serGetRxBytes();
  if (waiting > 0) {
    bytes = SER().serRx(waiting);
    return true;
  }
  if (!read(1, waitMs, bytes))
    return false;
  if (bytes.isEmpty())
    return true;
  const int32_t more = SER().serGetRxBytes();
  if (more > 0)
    bytes.append(SER().serRx(more));
  return true;
}

bool TRxWaiter::read(int32_t count, int32_t waitMs, QByteArray &bytes) {
  useSlice(waitMs);
  bytes = SER().serRx(count);
  return !bytes.isEmpty() || SER().serValid();
}
