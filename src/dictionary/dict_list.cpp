// Listing the usable dictionaries and choosing one by locale.
#include "dictionary/dict_source.h"
#include "dictionary/dict_state.h"
#include "dictionary/dict_text.h"
#include "dictionary/dictionary.h"

#include "foundation/checksum.h"
#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/protection_keys.h"
#include "foundation/resources.h"
#include "foundation/strings.h"

#include <QFileInfo>

namespace {
QStringList candidateSources(const QString &folder, bool useResources) {
  QStringList sources = DICT_FindFiles(folder);
  if (!useResources)
    return sources;
  DICT_InitResources();
  // The first missing resource is listed too; it fails the header check.
  for (int number = 0;; ++number) {
    const QString source = DICT_ResourceSource(number);
    sources.append(source);
    if (!RES_Exists(source.chopped(1)))
      break;
  }
  return sources;
}

QString fields(const QStringList &values) { return values.join(STR_FieldSeparator); }

// "DICT_ENGLISH.TXT" gives "ENGLISH".
QString nameAfterUnderscore(const QString &source) {
  const QString name = FIL_StripExt(QFileInfo(source).fileName().toUpper());
  return name.mid(name.indexOf(u'_') + 1);
}

QString listLine(const QString &source, const QStringList &lines, bool verifyChecksum) {
  TDICT_HEADER header;
  bool valid = DICT_ReadHeader(lines, header);
  if (verifyChecksum) {
    valid = valid && CHK_Verify(lines, CHK_SEED_DICTIONARY);
    LOG_Write(QStringLiteral("_DictFile=<%1> Valid=<%2>")
                  .arg(source, valid ? QStringLiteral("True") : QStringLiteral("False")));
  }
  if (!valid)
    return {};
  return fields(
      {source, header.title, header.language, header.locales.toUpper(), nameAfterUnderscore(source)});
}

// Of two dictionaries of one language the earlier stays, unless it is a
// built-in one: then the later takes its place.
void removeDuplicateLanguages(QStringList &list) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    for (qsizetype j = i + 1; j < list.size();) {
      if (STR_GetField(list[i], DICT_FieldLanguage) != STR_GetField(list[j], DICT_FieldLanguage)) {
        ++j;
        continue;
      }
      if (DICT_IsBuiltIn(STR_GetField(list[i], DICT_FieldSource)))
        list[i] = list[j];
      list.removeAt(j);
    }
  }
}
} // namespace

int DICT_Enumerate(const QString &folder, bool useResources, TDICT_ENTRY_CALLBACK callback,
                   bool verifyChecksum) {
  TDictState &state = DICT_State();
  state.list.clear();
  state.lines.clear();
  state.current = -1;
  state.callback = std::move(callback);
  for (const QString &source : candidateSources(folder, useResources)) {
    QStringList lines;
    if (!DICT_ReadSource(source, lines))
      continue;
    const QString line = listLine(source, lines, verifyChecksum);
    if (!line.isEmpty() && state.list.size() < DICT_MaxListed)
      state.list.append(line);
  }
  removeDuplicateLanguages(state.list);
  return int(state.list.size());
}

const QStringList &DICT_List() { return DICT_State().list; }

int DICT_FindLocale(const QString &code) {
  const QString wanted = u',' + code.toUpper() + u',';
  const QStringList &list = DICT_List();
  int found = -1;
  for (qsizetype i = 0; i < list.size(); ++i)
    if ((u',' + STR_RemoveSpaces(STR_GetField(list[i], DICT_FieldLocales)) + u',').contains(wanted))
      found = int(i);
  return found;
}

int DICT_ChooseForSystem(uint32_t locale, const QString &country) {
  if (DICT_List().isEmpty())
    return -1;
  int chosen = DICT_FindLocale(QStringLiteral("0x") +
                               QStringLiteral("%1").arg(locale, 4, 16, QLatin1Char('0')).toUpper());
  if (chosen < 0)
    chosen = DICT_FindLocale(country);
  return chosen < 0 ? 0 : chosen;
}

QString DICT_CurrentInfo() {
  const TDictState &state = DICT_State();
  if (state.current < 0 || state.current >= state.list.size())
    return QStringLiteral("-?-");
  return state.list[state.current];
}
