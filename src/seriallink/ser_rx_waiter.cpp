#include "seriallink/ser_rx_waiter.h"

#include "seriallink/ser_obj.h"

#include <algorithm>

TRxWaiter::~TRxWaiter() {
  if (readTimeout != restoreTimeout)
    SER().serSetTimeOut(restoreTimeout);
}

bool TRxWaiter::next(int32_t waitMs, QByteArray &bytes) {
  const int32_t waiting = SER().serGetRxBytes();
  if (waiting > 0) {
    bytes = SER().serRx(waiting);
    return true;
  }
  const int32_t slice = std::clamp(waitMs, int32_t(1), waitSliceMs);
  if (slice != readTimeout) {
    SER().serSetTimeOut(slice);
    readTimeout = slice;
  }
  bytes = SER().serRx(1);
  if (bytes.isEmpty())
    return SER().serValid();
  const int32_t more = SER().serGetRxBytes();
  if (more > 0)
    bytes.append(SER().serRx(more));
  return true;
}
