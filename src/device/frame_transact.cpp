#include "device/frame_protocol.h"

#include "device/reply_scanner.h"

#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/tick.h"
#include "seriallink/ser_obj.h"

#include <QDateTime>
#include <algorithm>

namespace {
// Longest single wait on the adapter while nothing arrives; a read returns
// as soon as a byte is in, so this bounds only how often the deadline is
// looked at, never how late a reply is seen.
constexpr int32_t waitSliceMs = 25;

// Signed distance, so a deadline past the 2^32 wrap of the tick still lies
// ahead.
int32_t msUntil(uint32_t deadline) { return int32_t(deadline - SYS_GetTick()); }

QString frameText(const char *tag, const QByteArray &bytes) {
  return FMT_LogStamp(QDateTime::currentDateTime()) + QString::asprintf(" %s:(%03X) ", tag, unsigned(bytes.size())) +
         BYT_ToHex(bytes);
}

// Waits on the adapter with a read time-out no longer than the time left,
// instead of polling the receive queue in a tight loop.
class TRxWaiter {
public:
  ~TRxWaiter() {
    if (readTimeout != DEV_LinkReadTimeoutMs)
      SER().serSetTimeOut(DEV_LinkReadTimeoutMs);
  }

  // Whatever waits now, or what arrives within waitMs. False when the port
  // is gone: nothing can arrive then, and waiting on would only spin.
  bool next(int32_t waitMs, QByteArray &bytes) {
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

private:
  int32_t readTimeout = DEV_LinkReadTimeoutMs;
};

// A late reply to an earlier request must not pass for this one's.
void discardStaleInput() {
  const int32_t waiting = SER().serGetRxBytes();
  if (waiting <= 0)
    return;
  const QByteArray stale = SER().serRx(waiting);
  if (SYS_Facts().Devl)
    LOG_Write(QStringLiteral("ROTZ: ") + BYT_ToHex(stale));
}

// Reads until the scanner decides or the deadline passes; the deadline
// moves to the announced length's once a plausible length is in.
void collectReply(TReplyScanner &scanner, uint32_t deadline) {
  TRxWaiter waiter;
  int timedLength = -1;
  while (msUntil(deadline) > 0) {
    QByteArray chunk;
    if (!waiter.next(msUntil(deadline), chunk))
      break;
    if (chunk.isEmpty())
      continue;
    if (scanner.add(chunk))
      break;
    if (scanner.expected() > 0 && scanner.expected() != timedLength) {
      timedLength = scanner.expected();
      deadline = SYS_GetTick() + DEV_MsPerReplyByte * uint32_t(timedLength);
    }
  }
}
} // namespace

// Hex text is made only for lines that are written.
TDevTransaction DEV_Transact(const QByteArray &request) {
  TDevTransaction transaction;
  const bool logging = DEV().frameLogging;

  discardStaleInput();
  SER().serTx(request);
  if (logging)
    LOG_Write(frameText("tx", request));

  uint32_t deadline = SYS_GetTick() + DEV_DefaultTimeoutMs;
  const int32_t override = DEV().timeoutOverride;
  if (override != 0) {
    deadline = SYS_GetTick() + uint32_t(override);
    DEV().timeoutOverride = 0;
  }
  if (override < 0) {
    transaction.result = DEV_OK;
  } else {
    TReplyScanner scanner(request);
    collectReply(scanner, deadline);
    transaction.raw = scanner.raw();
    transaction.result = scanner.result();
    if (logging)
      LOG_Write(frameText("rx", transaction.raw));
    if (transaction.result == DEV_OK) {
      transaction.body = transaction.raw.mid(3, std::max(scanner.expected() - 5, 0));
      if (logging)
        LOG_Write(frameText("rl", transaction.body));
    }
    if (logging && transaction.result != DEV_OK)
      LOG_Write(QStringLiteral(" ERROR: %1").arg(transaction.result));
  }
  if (transaction.result != DEV_OK) {
    LOG_Write(QStringLiteral("ETX: ") + frameText("tx", request));
    LOG_Write(QStringLiteral("ERX: ") + frameText("rx", transaction.raw));
  }
  DEV().lastResult = transaction.result;
  return transaction;
}
