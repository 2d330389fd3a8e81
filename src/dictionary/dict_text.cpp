#include "dictionary/dict_text.h"

#include "foundation/checksum.h"
#include "foundation/comments.h"
#include "foundation/strings.h"

namespace {
constexpr qsizetype headerLines = 4;
constexpr qsizetype idDigits = 8;
constexpr qsizetype textStart = idDigits + 1;

bool isHexDigit(QChar ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f');
}

bool startsWithId(const QString &line) {
  if (line.size() < idDigits)
    return false;
  for (qsizetype i = 0; i < idDigits; ++i)
    if (!isHexDigit(line[i]))
      return false;
  return true;
}

QString bracketed(const QString &line) { return STR_Between(line, QStringLiteral("["), QStringLiteral("]")); }
} // namespace

bool DICT_ReadHeader(const QStringList &lines, TDICT_HEADER &header) {
  if (lines.size() <= headerLines)
    return false;
  header = {lines[0], bracketed(lines[1]), bracketed(lines[2])};
  return !header.title.isEmpty() && !header.language.isEmpty() && header.locales.size() >= 3 &&
         lines[3].contains(QStringLiteral("DICTIONARY"), Qt::CaseInsensitive);
}

QList<TDICT_LINE> DICT_ParseLines(const QStringList &lines) {
  QStringList text = lines;
  TXT_StripComments(text);
  CHK_Strip(text);
  QList<TDICT_LINE> parsed;
  uint32_t current = 0;
  for (qsizetype i = headerLines; i < text.size(); ++i) {
    const QString line = STR_TrimRight(text[i]);
    if (line.size() <= idDigits)
      continue;
    bool continued = true;
    if (startsWithId(line) && line[idDigits] == u' ') {
      const uint32_t id = STR_HexToInt(line.left(idDigits));
      continued = id == current;
      current = id;
    }
    const QString entryText = line.mid(textStart);
    if (current != 0 && !entryText.isEmpty())
      parsed.append({current, continued, entryText});
  }
  return parsed;
}
