#include "foundation/base64.h"

#include "foundation/textfile.h"

#include <array>

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype LINE_LENGTH = 76;
constexpr int NOT_IN_ALPHABET = -1;

constexpr std::array<int, 128> decodeTable() {
  std::array<int, 128> table{};
  table.fill(NOT_IN_ALPHABET);
  for (int i = 0; i < 64; ++i)
    table[std::size_t(ALPHABET[i])] = i;
  return table;
}
constexpr std::array<int, 128> DECODE_TABLE = decodeTable();

int sextetOf(QChar c) {
  return c.unicode() < DECODE_TABLE.size() ? DECODE_TABLE[c.unicode()] : NOT_IN_ALPHABET;
}

// Three bytes, most significant first, give four characters; a short last
// group gives one character more than it has bytes, then "=" fill.
void appendGroup(QString &text, const QByteArray &bytes, qsizetype at) {
  const qsizetype count = std::min<qsizetype>(3, bytes.size() - at);
  uint32_t group = 0;
  for (qsizetype i = 0; i < 3; ++i)
    group = group << 8 | (i < count ? uint8_t(bytes[at + i]) : 0u);
  for (qsizetype i = 0; i < 4; ++i)
    text += i <= count ? QChar(ALPHABET[(group >> (18 - 6 * i)) & 0x3F]) : QChar('=');
}
} // namespace

QStringList B64_Encode(const QByteArray &bytes) {
  QString text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (qsizetype at = 0; at < bytes.size(); at += 3)
    appendGroup(text, bytes, at);
  QStringList lines;
  for (qsizetype at = 0; at < text.size(); at += LINE_LENGTH)
    lines.append(text.mid(at, LINE_LENGTH));
  return lines;
}

QByteArray B64_Decode(const QStringList &lines) {
  QByteArray bytes;
  uint32_t pending = 0;
  int pendingBits = 0;
  for (const QString &line : lines) {
    for (QChar c : line) {
      if (c == u'=')
        break;
      const int sextet = sextetOf(c);
      if (sextet == NOT_IN_ALPHABET)
        return bytes;
      pending = (pending << 6 | uint32_t(sextet)) & 0xFFFF;
      pendingBits += 6;
      if (pendingBits >= 8) {
        pendingBits -= 8;
        bytes.append(char((pending >> pendingBits) & 0xFF));
      }
    }
  }
  return bytes;
}

bool B64_EncodeText(QStringList &lines) {
  const QByteArray bytes = TXT_EncodeLines(lines, TTextEncoding::Ansi);
  lines = B64_Encode(bytes);
  return !bytes.isEmpty();
}

void B64_DecodeText(QStringList &lines) { lines = TXT_DecodeLines(B64_Decode(lines)); }
