#include "foundation/strings.h"

#include <QStringList>

#include <bit>
#include <utility>

namespace {

constexpr QChar kBlank{u' '};

bool isDecimalDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

// -1 when ch is not a hex digit of either case.
int hexDigitValue(QChar ch) {
  if (isDecimalDigit(ch))
    return ch.unicode() - u'0';
  if (ch >= u'A' && ch <= u'F')
    return ch.unicode() - u'A' + 10;
  if (ch >= u'a' && ch <= u'f')
    return ch.unicode() - u'a' + 10;
  return -1;
}

// The text after one leading "0x" (either case) and then one leading "$".
QString withoutHexPrefix(const QString &text) {
  QString rest = text;
  if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    rest.remove(0, 2);
  if (rest.startsWith(u'$'))
    rest.remove(0, 1);
  return rest;
}

// The key and value of one "KEY:value" item.
TKEY_VALUE splitKeyItem(const QString &item) {
  const qsizetype colon = item.indexOf(u':');
  if (colon < 0)
    return {item, {}};
  return {item.left(colon), item.mid(colon + 1)};
}

} // namespace

uint32_t STR_HexToInt(const QString &text) {
  uint32_t value = 0;
  for (const QChar ch : withoutHexPrefix(text)) {
    const int digit = hexDigitValue(ch);
    if (digit < 0)
      return 0;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

int32_t STR_ToInt(const QString &text) {
  const bool negative = text.contains(u'-');
  int64_t magnitude = 0;
  bool anyDigit = false;
  for (const QChar ch : text) {
    if (ch == u'-' || ch == u'+' || ch == kBlank)
      continue;
    if (!isDecimalDigit(ch))
      return 0;
    magnitude = magnitude * 10 + (ch.unicode() - u'0');
    // Beyond 32 bits: treated like any other text that is not a number.
    if (magnitude > int64_t{INT32_MAX} + 1)
      return 0;
    anyDigit = true;
  }
  if (!anyDigit)
    return 0;
  const int64_t value = negative ? -magnitude : magnitude;
  return value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

bool STR_ToBool(const QString &text) {
  const QString word = STR_RemoveSpaces(text).toUpper();
  return word == QLatin1String("1") || word == QLatin1String("TRUE");
}

double DBL_FromWords(uint32_t low, uint32_t high) {
  return std::bit_cast<double>(uint64_t{high} << 32 | low);
}

int32_t INT_SignExtend(uint32_t value, int width) {
  if (width > 7)
    width /= 8;
  if (width < 1 || width > 3)
    return static_cast<int32_t>(value);
  const int unused = 32 - 8 * width;
  return static_cast<int32_t>(value << unused) >> unused;
}

QString STR_TrimLeft(const QString &text) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start) == kBlank)
    ++start;
  return text.mid(start);
}

QString STR_TrimRight(const QString &text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == kBlank)
    --end;
  return text.left(end);
}

QString STR_RemoveSpaces(const QString &text) { return QString(text).remove(kBlank); }

bool STR_IsLetter(QChar ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }

QString STR_NextItem(QString &text, QChar sep) {
  text = STR_TrimLeft(text);
  const qsizetype at = text.indexOf(sep);
  if (at < 0)
    return std::exchange(text, QString());
  const QString item = text.left(at);
  text.remove(0, at + 1);
  return item;
}

QString STR_GetField(const QString &text, int index) {
  if (index < 0)
    return {};
  return text.split(STR_FieldSeparator).value(index);
}

QString STR_Between(const QString &text, const QString &open, const QString &close) {
  const qsizetype openAt = text.indexOf(open);
  const qsizetype closeAt = text.lastIndexOf(close);
  if (openAt < 0 || closeAt < 0)
    return {};
  const qsizetype start = openAt + open.size();
  return closeAt < start ? QString() : text.mid(start, closeAt - start);
}

QString STR_LookupKey(const QString &key, const QString &list) {
  QString rest = list;
  while (!rest.isEmpty()) {
    const TKEY_VALUE item = splitKeyItem(STR_NextItem(rest, u','));
    if (item.key.compare(key, Qt::CaseInsensitive) == 0)
      return item.value;
  }
  return {};
}

TKEY_VALUE STR_SplitKeyValue(const QString &text) {
  const qsizetype equals = text.indexOf(u'=');
  if (equals < 0)
    return {text.toUpper(), {}};
  return {STR_RemoveSpaces(text.left(equals)).toUpper(), STR_TrimRight(STR_TrimLeft(text.mid(equals + 1)))};
}
