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
#include <optional>
#include <utility>

namespace {
QByteArray waitingBytes() {
  const int32_t waiting = SER().serGetRxBytes();
  return waiting > 0 ? SER().serRx(waiting) : QByteArray();
}

// Signed distance, so a deadline past the 2^32 wrap of the tick still lies
// ahead.
int32_t msUntil(uint32_t deadline) { return int32_t(deadline - SYS_GetTick()); }

QString frameText(const char *tag, const QByteArray &bytes) {
  return FMT_LogStamp(QDateTime::currentDateTime()) +
         QString::asprintf(" %s:(%03X) ", tag, unsigned(bytes.size())) + BYT_ToHex(bytes);
}

// A late reply to an earlier request must not pass for this one's. The
// queue is known empty, and the look is spared, while the port has not been
// used since a transaction that ended clean.
void discardStaleInput() {
  const std::optional<uint32_t> quietAt = std::exchange(DEV().quietAtPortUse, std::nullopt);
  if (quietAt == SER().serUseCount())
    return;
  const QByteArray stale = waitingBytes();
  if (!stale.isEmpty() && SYS_Facts().Devl)
    LOG_Write(QStringLiteral("ROTZ: ") + BYT_ToHex(stale));
}

// Reads ask for exactly what the reply still lacks, so one that arrives
// whole costs one read, or two once its announced length is in. The
// deadline moves to the announced length's once a plausible length is in.
void collectReply(TReplyScanner &scanner, uint32_t deadline) {
  TRxWaiter waiter(DEV_LinkReadTimeoutMs);
  int timedLength = -1;
  while (msUntil(deadline) > 0) {
    QByteArray chunk;
    if (!waiter.read(scanner.missing(), msUntil(deadline), chunk))
      break;
    if (chunk.isEmpty())
      continue;
    bool decided = scanner.add(chunk);
    if (!decided && scanner.wantsWaitingBytes())
      decided = scanner.add(waitingBytes());
    if (decided)
      break;
    if (scanner.expected() > 0 && scanner.expected() != timedLength) {
      timedLength = scanner.expected();
      deadline = SYS_GetTick() + DEV_MsPerReplyByte * uint32_t(timedLength);
    }
  }
  // Bytes right behind the reply make it one of the wrong length.
  if (scanner.result() == DEV_OK)
    scanner.addSurplus(waitingBytes());
}
} // namespace

// Hex text is made only for lines that are written.
TDevTransaction DEV_Transact(const QByteArray &request, int32_t timeoutMs) {
  TDevTransaction transaction;
  const bool logging = DEV().frameLogging;

  discardStaleInput();
  SER().serTx(request);
  if (logging)
    LOG_Write(frameText("tx", request));

  const uint32_t deadline = SYS_GetTick() + (timeoutMs > 0 ? uint32_t(timeoutMs) : DEV_DefaultTimeoutMs);
  if (timeoutMs < 0) {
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
      DEV().quietAtPortUse = SER().serUseCount();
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
