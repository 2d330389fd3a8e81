#include "foundation/log.h"

#include "foundation/format.h"
#include "foundation/log_hold.h"
#include "foundation/tick.h"

#include <QDateTime>
#include <QFile>
#include <QRecursiveMutex>
#include <cstdio>

namespace {
struct TLogState {
  QString fileName;
  uint32_t startTick = 0;
  QDateTime started;
  QString serial;
  uint32_t previousTick = 0;
  bool stamp = false;
  bool ticks = false;
  bool dTime = false;
  bool failureReported = false;
};

TLogState &state() {
  static TLogState s;
  return s;
}

// The current file, held while this process writes it.
TLogHold &held() {
  static TLogHold h;
  return h;
}

void holdCurrent(const QString &fileName) {
  if (held().path() != fileName)
    held().hold(fileName);
}

QRecursiveMutex &lock() {
  static QRecursiveMutex m;
  return m;
}

QByteArray utf16le(const QString &text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

QByteArray header() { return QByteArray("\xFF\xFE", 2) + utf16le(QStringLiteral("FileType=<LogFile>\r\n")); }

// A log that cannot be written must not stop the tool: say so once on
// stderr (the log itself is what failed) and go on.
void reportFailure(const QString &path) {
  TLogState &s = state();
  if (s.failureReported)
    return;
  s.failureReported = true;
  std::fprintf(stderr, "Korvanite: cannot write the log file %s\n", qPrintable(path));
}

QString linePrefix(uint32_t now) {
  TLogState &s = state();
  QString prefix;
  if (s.stamp)
    prefix = FMT_LogStamp(QDateTime::currentDateTime());
  if (s.ticks) {
    if (!prefix.isEmpty())
      prefix += '.';
    prefix += QString::asprintf("%08X", now - s.startTick);
  }
  if (s.dTime) {
    if (!prefix.isEmpty())
      prefix += ' ';
    const uint32_t delta = now - s.previousTick;
    prefix +=
        delta == 0 ? QStringLiteral("....") : QString::asprintf("%04X", delta >= 0xFFFF ? 0xFFFFu : delta);
  }
  return prefix;
}
// Another process may create the missing file at the same moment: only the
// first writes the header, and nobody empties a log that exists.
void startMissingLog(TLogState &s) {
  QFile file(s.fileName);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    file.write(header());
  s.startTick = SYS_GetTick();
  s.started = QDateTime::currentDateTime();
}
} // namespace

bool LOG_CreateFile(const QString &path) {
  QFile::remove(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    reportFailure(path);
    return false;
  }
  return file.write(header()) > 0;
}

bool LOG_AppendLine(const QString &path, const QString &text) {
  QFile file(path);
  // Unbuffered append: the whole line goes out in one write at the end of
  // the file, so lines of several processes sharing the log never mix.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    reportFailure(path);
    return false;
  }
  const QByteArray line = utf16le(text + QStringLiteral("\r\n"));
  return file.write(line) == line.size();
}

void LOG_New() {
  QMutexLocker guard(&lock());
  TLogState &s = state();
  if (s.fileName.isEmpty())
    return;
  held().release();
  LOG_CreateFile(s.fileName);
  holdCurrent(s.fileName);
  s.startTick = SYS_GetTick();
  s.started = QDateTime::currentDateTime();
}

void LOG_Write(const QString &text) {
  QMutexLocker guard(&lock());
  TLogState &s = state();
  if (s.fileName.isEmpty())
    return;
  if (!QFile::exists(s.fileName)) {
    held().release();
    startMissingLog(s);
  }
  holdCurrent(s.fileName);
  const uint32_t now = SYS_GetTick();
  QString prefix = linePrefix(now);
  s.previousTick = now;
  if (!prefix.isEmpty())
    prefix += ' ';
  LOG_AppendLine(s.fileName, prefix + text);
}

void LOG_WriteTimed(const QString &text) {
  LOG_Write(FMT_LogStamp(QDateTime::currentDateTime()) + ' ' + text);
}

QString LOG_FileName() {
  QMutexLocker guard(&lock());
  return state().fileName;
}

void LOG_SetFileName(const QString &path) {
  QMutexLocker guard(&lock());
  if (held().path() != path)
    held().release();
  state().fileName = path;
}

void LOG_LetGo() {
  QMutexLocker guard(&lock());
  held().release();
}

void LOG_SetSwitches(bool stamp, bool ticks, bool dTime) {
  QMutexLocker guard(&lock());
  TLogState &s = state();
  s.stamp = stamp;
  s.ticks = ticks;
  s.dTime = dTime;
}

void LOG_RestartTicks() {
  QMutexLocker guard(&lock());
  TLogState &s = state();
  s.startTick = SYS_GetTick();
  s.previousTick = s.startTick;
}

uint32_t LOG_StartTick() {
  QMutexLocker guard(&lock());
  return state().startTick;
}

QDateTime LOG_Started() {
  QMutexLocker guard(&lock());
  return state().started;
}

QString LOG_Serial() {
  QMutexLocker guard(&lock());
  return state().serial;
}

void LOG_SetSerial(const QString &serial) {
  QMutexLocker guard(&lock());
  state().serial = serial;
}

void LOG_Reset() {
  QMutexLocker guard(&lock());
  held().release();
  state() = TLogState{};
}
