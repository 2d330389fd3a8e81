#pragma once
// Small text helpers: number parsing, blanks, item, field and key lists.
// Only the functions that take text by non-const reference change it; the
// others return new text.
#include <QChar>
#include <QString>
#include <cstdint>

// Hex text, optionally after one "0x" and then one "$", to a wrapping 32-bit
// value; any other non-hex character gives 0.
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
double DBL_FromWords(uint32_t low, uint32_t high);
// Sign-extends the low 1, 2 or 3 bytes; widths above 7 count bits.
int32_t INT_SignExtend(uint32_t value, int width);

QString STR_TrimLeft(const QString &text);
QString STR_TrimRight(const QString &text);
QString STR_RemoveSpaces(const QString &text);
bool STR_IsLetter(QChar ch);

// Removes leading blanks, returns the text before the first sep and leaves
// the rest after it; without sep everything is returned.
QString STR_NextItem(QString &text, QChar sep);

// Field lists: fields separated by U+00A6, numbered from 0.
inline constexpr QChar STR_FieldSeparator{0x00A6};
QString STR_GetField(const QString &text, int index);

QString STR_Between(const QString &text, const QString &open, const QString &close);

// Key lists: "KEY:value,KEY:value".
QString STR_LookupKey(const QString &key, const QString &list);

struct TKEY_VALUE {
  QString key;
  QString value;
};
// "key = value": key without blanks and upper-cased, value trimmed.
TKEY_VALUE STR_SplitKeyValue(const QString &text);
