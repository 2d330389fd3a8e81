#include "foundation/temp_folder.h"

#include "foundation/log_hold.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

bool SYS_IsOwnTempFile(const QString &fileName) {
  static const QRegularExpression own(
      QStringLiteral("^(_protocol_[A-Za-z0-9-]*\\.log|_[A-Za-z0-9]+_\\.txt)$"),
      QRegularExpression::CaseInsensitiveOption);
  return own.match(fileName).hasMatch();
}

QStringList SYS_CleanTempFolder(const QString &folder) {
  QStringList kept;
  const QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &entry : entries) {
    // A link is never followed, whatever its name.
    // A log that a living command line writes stays, like the files of
    // others.
    TLogHold taken;
    const bool own = entry.isFile() && !entry.isSymLink() && SYS_IsOwnTempFile(entry.fileName());
    if (own && (!entry.fileName().endsWith(QLatin1String(".log")) || taken.take(entry.absoluteFilePath())))
      QFile::remove(entry.absoluteFilePath());
    else
      kept << entry.fileName();
  }
  return kept;
}
