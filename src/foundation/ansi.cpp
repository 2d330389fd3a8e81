#include "foundation/ansi.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {
// The characters of the bytes 0x80..0xFF.
using TPageTable = std::array<char16_t, 128>;

// Windows-1252 without the system's converters: the undefined bytes carry
// their own C1 code point, every byte from 0xA0 its Latin-1 character.
constexpr std::array<char16_t, 32> HIGH_CONTROL_1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr int DEFAULT_PAGE = 1252;
constexpr std::array<int, 10> SINGLE_BYTE_PAGES = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

constexpr char UNMAPPED = '?';

TPageTable table1252() {
  TPageTable table{};
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = char16_t(0x80 + i);
  std::copy(HIGH_CONTROL_1252.begin(), HIGH_CONTROL_1252.end(), table.begin());
  return table;
}

// The other pages come from the system's converters, byte by byte; a byte
// the page leaves undefined keeps its own code point, as in 1252.
std::optional<TPageTable> loadTable(int page) {
  if (page == DEFAULT_PAGE)
    return table1252();
  if (std::find(SINGLE_BYTE_PAGES.begin(), SINGLE_BYTE_PAGES.end(), page) == SINGLE_BYTE_PAGES.end())
    return std::nullopt;
  const QByteArray name = "windows-" + QByteArray::number(page);
  if (!QStringDecoder(name.constData()).isValid())
    return std::nullopt;
  TPageTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const char byte = char(0x80 + i);
    const QString text = QStringDecoder(name.constData()).decode(QByteArrayView(&byte, 1));
    const bool defined = text.size() == 1 && text[0] != QChar::ReplacementCharacter;
    table[i] = defined ? text[0].unicode() : char16_t(0x80 + i);
  }
  return table;
}

struct TAnsiPage {
  int number = DEFAULT_PAGE;
  TPageTable table = table1252();
};

TAnsiPage &current() {
  static TAnsiPage page;
  return page;
}

char encodeUnit(char16_t unit, const TPageTable &table) {
  if (unit < 0x80)
    return char(unit);
  const auto found = std::find(table.begin(), table.end(), unit);
  return found == table.end() ? UNMAPPED : char(0x80 + (found - table.begin()));
}
} // namespace

int ANSI_CodePageFor(const QLocale &locale) {
  switch (locale.script()) {
  case QLocale::CyrillicScript: return 1251;
  case QLocale::GreekScript: return 1253;
  case QLocale::HebrewScript: return 1255;
  case QLocale::ArabicScript: return 1256;
  case QLocale::ThaiScript: return 874;
  default: break;
  }
  switch (locale.language()) {
  case QLocale::Albanian:
  case QLocale::Bosnian:
  case QLocale::Croatian:
  case QLocale::Czech:
  case QLocale::Hungarian:
  case QLocale::Polish:
  case QLocale::Romanian:
  case QLocale::Serbian: // in Latin script; the Cyrillic one is above
  case QLocale::Slovak:
  case QLocale::Slovenian:
  case QLocale::Turkmen: return 1250;
  case QLocale::Azerbaijani:
  case QLocale::Turkish:
  case QLocale::Uzbek: return 1254;
  case QLocale::Estonian:
  case QLocale::Latvian:
  case QLocale::Lithuanian: return 1257;
  case QLocale::Vietnamese: return 1258;
  default: return DEFAULT_PAGE;
  }
}

bool ANSI_SetCodePage(int page) {
  const std::optional<TPageTable> table = loadTable(page);
  if (!table)
    return false;
  current() = TAnsiPage{page, *table};
  return true;
}

int ANSI_CodePage() { return current().number; }

QByteArray ANSI_Encode(const QString &text) {
  const TPageTable &table = current().table;
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    bytes[i] = encodeUnit(text[i].unicode(), table);
  return bytes;
}

QString ANSI_Decode(const QByteArray &bytes) {
  const TPageTable &table = current().table;
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = uint8_t(bytes[i]);
    text[i] = QChar(byte < 0x80 ? char16_t(byte) : table[byte - 0x80]);
  }
  return text;
}
