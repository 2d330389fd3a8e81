#include "foundation/log_keep.h"

#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/log_hold.h"
#include "foundation/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString logPattern = QStringLiteral("*.log");

QString stateFolder() {
  const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
  // The XDG rule: a relative path is ignored.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
    return xdg;
  return QDir::homePath() + QStringLiteral("/.local/state");
}

QDateTime startedFromReport(const QString &path) {
  // Kept logs are named by their start.
  const QDateTime named = QDateTime::fromString(QFileInfo(path).completeBaseName().left(19),
                                                QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
  if (named.isValid())
    return named;
  static const QRegularExpression now(QStringLiteral("^Now=<([0-9_:-]+)>$"),
                                      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = now.match(LOG_ReadText(path).left(4096));
  const QDateTime stamp =
      match.hasMatch() ? QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HH:mm:ss"))
                       : QDateTime();
  return stamp.isValid() ? stamp : QFileInfo(path).lastModified();
}

// The instrument an update wrote into, as its job logs it.
QString serialFromUpdate(const QString &path) {
  static const QRegularExpression serial(QStringLiteral("serial number=<([0-9]+)>"));
  QString found;
  QRegularExpressionMatchIterator matches = serial.globalMatch(LOG_ReadText(path));
  while (matches.hasNext())
    found = matches.next().captured(1);
  return found;
}

QString keptBase(const QDateTime &started, QString serial) {
  serial.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")));
  return started.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
         (serial.isEmpty() ? QString() : QLatin1Char('_') + serial);
}

void trim() {
  const QStringList kept = LOG_KeptFiles();
  const QDateTime oldest = QDateTime::currentDateTime().addDays(-LOG_KeepDays);
  for (qsizetype i = 0; i + LOG_KeepRuns < kept.size(); ++i)
    if (QFileInfo(kept[i]).lastModified() < oldest)
      QFile::remove(kept[i]);
}
} // namespace

QString LOG_KeepFolder() {
  const QString name = SYS_Facts().AppName.isEmpty() ? QStringLiteral("Korvanite") : SYS_Facts().AppName;
  return FIL_WithSlash(stateFolder()) + name + QStringLiteral("/logs/");
}

QString LOG_Keep(const QString &path, const QDateTime &started, const QString &serial) {
  // A log that a living process still writes stays where it is, whole.
  TLogHold taken;
  if (!QFileInfo(path).isFile() || !taken.take(path))
    return {};
  const QString folder = LOG_KeepFolder();
  if (!QDir().mkpath(folder))
    return {};
  const QString base = keptBase(started.isValid() ? started : startedFromReport(path),
                                serial.isEmpty() ? serialFromUpdate(path) : serial);
  // Runs started in the same second (a production line) get -2, -3, ...;
  // a move never replaces a kept log, so two at once cannot take one name.
  for (int n = 1; n < 1000; ++n) {
    const QString target =
        folder + base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".log");
    if (QFileInfo::exists(target))
      continue;
    // Across file systems this copies, and removes the source only once
    // the copy is complete.
    if (QFile::rename(path, target)) {
      trim();
      return target;
    }
    if (!QFileInfo::exists(target))
      return {};
  }
  return {};
}

QString LOG_KeepCurrent() {
  LOG_LetGo();
  return LOG_Keep(LOG_FileName(), LOG_Started(), LOG_Serial());
}

void LOG_KeepLeftovers(const QString &tempFolder) {
  for (const QString &path : LOG_OpenFiles(tempFolder))
    LOG_Keep(path, QDateTime(), QString());
}

QDateTime LOG_StartedAt(const QString &path) { return startedFromReport(path); }

QStringList LOG_KeptFiles() {
  const QDir dir(LOG_KeepFolder());
  QStringList files;
  // Names start with the start time: by name is by age.
  for (const QString &name : dir.entryList({logPattern}, QDir::Files, QDir::Name))
    files << dir.filePath(name);
  return files;
}

QStringList LOG_OpenFiles(const QString &tempFolder) {
  const QDir dir(tempFolder);
  QStringList files;
  for (const QFileInfo &entry :
       dir.entryInfoList({QStringLiteral("_protocol_*.log")}, QDir::Files, QDir::Time | QDir::Reversed))
    if (!entry.isSymLink() && SYS_IsOwnTempFile(entry.fileName()))
      files << entry.absoluteFilePath();
  return files;
}

QString LOG_ReadText(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xFF\xFE"))
    bytes.remove(0, 2);
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
