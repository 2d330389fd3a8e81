// Sending and receiving bytes.
#include "seriallink/ser_obj.h"

#include "foundation/log.h"

namespace {
QString spacedHex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }
} // namespace

QString TSerObj::rxTrace(const QString &name, const QByteArray &bytes) const {
  return QString::asprintf(" %s(%03X)=<", qPrintable(name), unsigned(bytes.size())) + spacedHex(bytes) + '>';
}

bool TSerObj::serTx(const QByteArray &s) {
  ++uses;
  if (!serValid())
    return false;
  // One call never carries more than the driver's transmit buffer holds.
  if (s.size() > MaxTransfer) {
    LOG_Write(QStringLiteral("serTx: %1 bytes exceed the limit of %2 per call, nothing sent")
                  .arg(s.size())
                  .arg(MaxTransfer));
    return false;
  }
  bool sent = true;
  if (record.portType == SER_COM) {
    sent = com.write(s);
  } else if (!s.isEmpty()) {
    driver.showErrors = false;
    int written = 0;
    const int status = driver.call("FT_Write", [&s, &written](TFtdiAdapter &a) {
      return a.write(s.constData(), int(s.size()), written);
    });
    sent = status == FT_OK && written == s.size();
  }
  if (record.logLevel & SER_LOG_TX)
    trace(SER_LOG_TX, QString::asprintf(" tx(%03X)=<", unsigned(s.size())) + spacedHex(s) + '>');
  return sent;
}

int32_t TSerObj::usbRead(char *dst, int32_t cnt) {
  int got = 0;
  driver.call("FT_Read", [dst, cnt, &got](TFtdiAdapter &a) { return a.read(dst, cnt, got); });
  return got;
}

QByteArray TSerObj::serRx(int32_t cnt) {
  if (!serValid())
    return {};
  QByteArray bytes(std::clamp(cnt, 0, MaxTransfer), '\0');
  if (record.portType == SER_COM) {
    const int64_t got = com.read(bytes.data(), bytes.size());
    bytes.resize(got < 0 ? 0 : got);
  } else {
    bytes.resize(usbRead(bytes.data(), int32_t(bytes.size())));
  }
  if ((record.logLevel & SER_LOG_RX) && (!bytes.isEmpty() || (record.logLevel & SER_LOG_EMPTY_RX)))
    trace(SER_LOG_RX, rxTrace("rx", bytes));
  return bytes;
}

int32_t TSerObj::serRxBin(int32_t _cnt, uint8_t *_dst) {
  if (!serValid() || record.portType == SER_RMCAN || _dst == nullptr)
    return 0;
  const int32_t wanted = std::clamp(_cnt, 0, MaxTransfer);
  auto *dst = reinterpret_cast<char *>(_dst);
  int32_t got = 0;
  if (record.portType == SER_COM)
    got = int32_t(std::max<int64_t>(com.read(dst, wanted), 0));
  else
    got = usbRead(dst, wanted);
  if ((record.logLevel & SER_LOG_RX) && (got > 0 || (record.logLevel & SER_LOG_EMPTY_RX)))
    trace(SER_LOG_RX, rxTrace("rxBin", QByteArray(dst, got)));
  return got;
}

int32_t TSerObj::serGetRxBytes() {
  if (!serValid())
    return 0;
  if (record.portType == SER_COM)
    return com.rxBytes();
  uint32_t rxBytes = 0;
  driver.call("FT_GetQueueStatus", [&rxBytes](TFtdiAdapter &a) { return a.getQueueStatus(rxBytes); });
  return int32_t(std::min<uint32_t>(rxBytes, INT32_MAX));
}

int32_t TSerObj::serGetTxBytes() {
  if (!serValid())
    return 0;
  return record.portType == SER_COM ? com.txBytes() : -1;
}
