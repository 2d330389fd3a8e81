#include "foundation/files.h"

#include "foundation/format.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
// Windows reads "*.*" as every file, with or without a dot.
QString nameFilter(const QString &mask) { return mask == QStringLiteral("*.*") ? QStringLiteral("*") : mask; }
} // namespace

QString FIL_WithSlash(const QString &folder) { return folder.endsWith('/') ? folder : folder + '/'; }

bool FIL_FolderUsable(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool FIL_ForceFolder(const QString &path) {
  if (path.isEmpty())
    return false;
  return QFileInfo(path).isDir() || QDir().mkpath(path);
}

int FIL_ListFiles(const QString &folder, const QString &mask, QStringList &list, int depth, int limit) {
  const QString base = FIL_WithSlash(folder);
  if (depth == 0 || !QFileInfo(base).isDir())
    return 0;
  int count = 0;
  const QDir dir(base);
  for (const QString &sub :
       dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted)) {
    count += FIL_ListFiles(base + sub, mask, list, depth - 1, limit);
    if (limit > 0 && count >= limit)
      return count;
  }
  QDir files(base, nameFilter(mask), QDir::Unsorted, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString &name : files.entryList()) {
    list << base + name;
    ++count;
    if (limit > 0 && count >= limit)
      break;
  }
  return count;
}

QString FIL_SafeName(const QString &folder, const QString &name, const QString &extension) {
  QString file = name + extension;
  file.remove('\\').remove(':').remove('/');
  QString path = FIL_WithSlash(folder) + file;
  for (QChar bad : QStringLiteral("*?<>|\""))
    path.remove(bad);
  return path;
}

QString FIL_StripExt(const QString &name) {
  const qsizetype dot = name.lastIndexOf('.');
  return dot < 0 ? name : name.left(dot);
}

QString FIL_UniqueName(const QString &fallbackFolder, const QString &folder, const QString &extension,
                       const QString &prefix) {
  QString target = folder;
  if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
    target = fallbackFolder;
  target = FIL_WithSlash(target);
  const QString base =
      prefix + '_' + FMT_DateTime(QStringLiteral("%4y%2m%2d%2h%2m%2s"), QDateTime::currentDateTime());
  if (!QFileInfo(target).isDir())
    FIL_ForceFolder(target);
  QString path;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    path = FIL_SafeName(target, base + QChar(letter), extension);
    if (!QFileInfo::exists(path))
      break;
  }
  return path;
}

void SHL_OpenFolder(const QString &folder) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir())
    QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

bool SHL_OpenFile(const QString &path, const std::function<void()> &noProgram) {
  if (path.isEmpty() || !QFileInfo(path).isFile())
    return false;
  // Not detached: xdg-open's exit code tells whether a program took the
  // file. The opener is left running (a program it started may belong to it).
  auto *opener = new QProcess();
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, noProgram](int code, QProcess::ExitStatus status) {
                     if ((status != QProcess::NormalExit || code != 0) && noProgram)
                       noProgram();
                     opener->deleteLater();
                   });
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener, noProgram](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart)
                       return;
                     if (noProgram)
                       noProgram();
                     opener->deleteLater();
                   });
  opener->start(QStringLiteral("xdg-open"), {path});
  return true;
}
