#include "app/dropped_files.h"

#include "firmware/import_file.h"
#include "foundation/files.h"
#include "foundation/job.h"

#include <QFileInfo>

namespace {
constexpr qsizetype longestName = 1023;
} // namespace

QStringList DROP_CollectFiles(const QStringList &items) {
  QStringList files;
  for (const QString &item : items) {
    if (item.isEmpty() || item.size() > longestName)
      continue;
    const QFileInfo info(item);
    if (info.isFile()) {
      files.append(item);
    } else if (info.isDir()) {
      FIL_ListFiles(item, QStringLiteral("*.*"), files, -1, 0);
    }
  }
  return files;
}

void DROP_ImportItems(const QStringList &items) {
  // Refused once for the whole drop, and nothing of it taken.
  if (!UI_RequestAbort())
    return;
  const QStringList files = DROP_CollectFiles(items);
  if (files.isEmpty()) {
    SND_Play(SND_NothingDropped);
    return;
  }
  for (const QString &file : files)
    ImportFile(file, false, TDS_OPTIONS{});
  SND_Play(SND_Success);
}
