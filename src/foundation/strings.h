#pragma once
// Small text helpers: number parsing, list splitting and 1-based positions.
// Text positions are 1-based, 0 means "not found". Only the functions that
// take text by non-const reference change it; the others return new text.
#include <QChar>
#include <QString>
#include <cstdint>

// Hex text, optionally after one "0x" and then one "$"; "" is not hex.
bool STR_IsHex(const QString &text);
// Hex text to a wrapping 32-bit value; any non-hex character gives 0.
uint32_t STR_HexToInt(const QString &text);
// Decimal with "-" anywhere meaning negative, "+" and blanks ignored;
// anything else, or a value outside 32 bits, gives 0.
int32_t STR_ToInt(const QString &text);
// "1" or "TRUE", blanks and case ignored.
bool STR_ToBool(const QString &text);

// Low first, then high: the high bound wins when they cross.
template <typename T> constexpr T Clamp(T value, T low, T high) {
  if (value < low)
    value = low;
  if (value > high)
    value = high;
  return value;
}
int BoolToInt(bool flag);
int SEL_Int(bool flag, int a, int b);
QString SEL_Text(bool flag, const QString &a, const QString &b);
double DBL_FromWords(uint32_t low, uint32_t high);
// Sign-extends the low 1, 2 or 3 bytes; widths above 7 count bits.
int32_t INT_SignExtend(uint32_t value, int width);

QString STR_SplitHead(QString &text, int count);
QString STR_TrimLeft(const QString &text);
QString STR_TrimRight(const QString &text);
QString STR_RemoveChar(const QString &text, QChar ch);
QString STR_RemoveSpaces(const QString &text);
QString STR_ReplaceChar(const QString &text, QChar from, QChar to);
int STR_FirstPos(QChar ch, const QString &text);
int STR_LastPos(QChar ch, const QString &text);
QString STR_DeleteSpan(const QString &text, int pos, int count);
// The head up to the end of a span of count characters at pos.
QString STR_HeadThrough(const QString &text, int pos, int count);
// The tail from the start of a span of count characters ending at pos.
QString STR_TailFrom(const QString &text, int pos, int count);
bool STR_IsLetter(QChar ch);

// Removes leading blanks, returns the text before the first sep and leaves
// the rest after it; without sep everything is returned.
QString STR_NextItem(QString &text, QChar sep);
// As STR_NextItem, but a sep inside double quotes does not split.
QString STR_NextItemQuoted(QString &text, QChar sep);

// Field lists: fields separated by U+00A6, numbered from 0.
inline constexpr QChar STR_FieldSeparator{0x00A6};
QString STR_GetField(const QString &text, int index);
QString STR_SetField(const QString &text, int index, const QString &value);

QString STR_Between(const QString &text, const QString &open, const QString &close);

// Key lists: "KEY:value,KEY:value".
QString STR_LookupKey(const QString &key, const QString &list);
QString STR_QuoteByKey(const QString &key, const QString &list);

struct TKEY_VALUE {
  QString key;
  QString value;
};
// "key = value": key without blanks and upper-cased, value trimmed.
TKEY_VALUE STR_SplitKeyValue(const QString &text);
