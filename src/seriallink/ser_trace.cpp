// The port's own trace lines in the protocol log file.
#include "seriallink/ser_obj.h"

#include "foundation/tick.h"

#include <QFile>
#include <QStringEncoder>

namespace {
QByteArray utf16le(const QString &text) {
  QStringEncoder encoder(QStringConverter::Utf16LE);
  return encoder.encode(text);
}

// Seconds since the system started, with milliseconds: 123456.789
QString tickStamp() {
  const uint32_t tick = SYS_GetTick();
  return QStringLiteral("%1.%2").arg(tick / 1000).arg(tick % 1000, 3, 10, QLatin1Char('0'));
}
} // namespace

void TSerObj::setLogFileName(const QString &_nam) {
  record.logFileName = _nam;
  record.logLevel = 0;
  resetRecord();
}

void TSerObj::setLogLevel(int32_t _lvl) {
  const int32_t old = record.logLevel;
  if (_lvl != 0 && ((_lvl | old) & SER_LOG_PORT)) {
    loggi(QString());
    loggi(tickStamp() + QString::asprintf(" LOG_START(0x%08X)", uint32_t(_lvl)));
  } else if (_lvl == 0 && (old & SER_LOG_PORT)) {
    loggi(tickStamp() + QStringLiteral(" LOG_STOP"));
  }
  record.logLevel = _lvl;
}

int32_t TSerObj::getLogLevel() const { return record.logLevel; }

void TSerObj::loggi(const QString &_src) {
  if (record.logFileName.isEmpty())
    return;
  QFile file(record.logFileName);
  const bool fresh = !file.exists();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
    return;
  if (fresh)
    file.write("\xFF\xFE" + utf16le(QStringLiteral("FileType=<LogFile>\r\n")));
  file.write(utf16le(_src + QStringLiteral("\r\n")));
}

void TSerObj::trace(int32_t bit, const QString &text) {
  if (record.logLevel & bit)
    loggi(tickStamp() + text);
}
