#include "device/frame_protocol.h"

#include "device/reply_scanner.h"

#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/tick.h"
#include "seriallink/ser_obj.h"
#include "seriallink/ser_rx_waiter.h"

#include <QDateTime>
#include <algorithm>

namespace {
// Signed distance, so a deadline past the 2^32 wrap of the tick still lies
// ahead.
int32_t msUntil(uint32_t deadline) { return int32_t(deadline - SYS_GetTick()); }

QString frameText(const char *tag, const QByteArray &bytes) {
  return FMT_LogStamp(QDateTime::currentDateTime()) + QString::asprintf(" %s:(%03X) ", tag, unsigned(bytes.size())) +
         BYT_ToHex(bytes);
}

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
  TRxWaiter waiter(DEV_LinkReadTimeoutMs);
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
