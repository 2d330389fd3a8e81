#include "foundation/ansi.h"

#include <array>
#include <cstdint>

namespace {
// Characters of the bytes 0x80..0x9F. The undefined bytes carry their own
// C1 code point; every other byte of the page is its Latin-1 character.
constexpr std::array<char16_t, 32> HIGH_CONTROL_PAGE = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char UNMAPPED = '?';

char encodeUnit(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
    return char(unit);
  for (std::size_t i = 0; i < HIGH_CONTROL_PAGE.size(); ++i)
    if (HIGH_CONTROL_PAGE[i] == unit)
      return char(0x80 + i);
  return UNMAPPED;
}
} // namespace

QByteArray ANSI_Encode(const QString &text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    bytes[i] = encodeUnit(text[i].unicode());
  return bytes;
}

QString ANSI_Decode(const QByteArray &bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = uint8_t(bytes[i]);
    text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? HIGH_CONTROL_PAGE[byte - 0x80] : char16_t(byte));
  }
  return text;
}
