#include "dictionary/dict_source.h"

#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/resources.h"
#include "foundation/textfile.h"

#include <algorithm>

// Q_INIT_RESOURCE must be called outside any namespace.
static void registerDictionaryResources() { Q_INIT_RESOURCE(dictionaries); }

namespace {
const QChar builtInMark = u'@';
}

void DICT_InitResources() {
  static const bool registered = (registerDictionaryResources(), true);
  Q_UNUSED(registered);
}

QString DICT_ResourceSource(int number) {
  return QStringLiteral("DICT_%1").arg(number, 4, 10, QLatin1Char('0')) + builtInMark;
}

bool DICT_IsBuiltIn(const QString &source) { return source.endsWith(builtInMark); }

bool DICT_ReadSource(const QString &source, QStringList &lines) {
  lines.clear();
  DICT_InitResources();
  if (DICT_IsBuiltIn(source))
    return RES_LoadText(source.chopped(1), &lines);
  return TXT_ReadFile(source, lines);
}

QString DICT_Folder() {
  const TSysFacts &facts = SYS_Facts();
  return (facts.Desk ? facts.AppData : facts.WorkFolder) + QStringLiteral("Dict/");
}

QStringList DICT_FindFiles(const QString &folder) {
  QStringList files;
  if (folder.isEmpty() || !FIL_FolderUsable(folder))
    return files;
  FIL_ListFiles(folder, QStringLiteral("Dict_*.txt"), files, -1, 0);
  // The file system's order differs between systems; of two files of one
  // language the first listed stays, so make that order the same everywhere.
  std::sort(files.begin(), files.end(),
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return files;
}
