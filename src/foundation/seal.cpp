#include "foundation/seal.h"

#include "foundation/ansi.h"
#include "foundation/bytes.h"
#include "foundation/strings.h"

#include <QRandomGenerator>

namespace {
constexpr int BLOCK_SIZE = 8;
constexpr int CYCLES = 32;
constexpr int MAX_TAIL_DIGITS = 6;
const QString HEADER = QStringLiteral("Absqualuation data=<");
const QString HEADER_MARK = QStringLiteral("ABSQUALUATIONDATA");

uint32_t keyWord(const TSEAL_KEY &key, uint32_t index) {
  switch (index & 3) {
  case 0: return key.k0;
  case 1: return key.k1;
  case 2: return key.k2;
  default: return key.k3;
  }
}

uint32_t mix(uint32_t v) { return ((v << 4) ^ (v >> 5)) + v; }

uint32_t readWord(const char *p) {
  return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
         uint32_t(uint8_t(p[3])) << 24;
}

void writeWord(char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = char((v >> (8 * i)) & 0xFF);
}

void encipherBlock(char *block, uint32_t &sum, const TSEAL_KEY &key) {
  uint32_t left = readWord(block);
  uint32_t right = readWord(block + 4);
  for (int cycle = 0; cycle < CYCLES; ++cycle) {
    left += (mix(right) ^ sum) + keyWord(key, sum);
    sum += key.delta;
    right += (mix(left) ^ sum) + keyWord(key, sum >> 11);
  }
  writeWord(block, left);
  writeWord(block + 4, right);
}

void decipherBlock(char *block, uint32_t &sum, const TSEAL_KEY &key) {
  uint32_t left = readWord(block);
  uint32_t right = readWord(block + 4);
  for (int cycle = 0; cycle < CYCLES; ++cycle) {
    right -= (mix(left) ^ sum) + keyWord(key, sum >> 11);
    sum -= key.delta;
    left -= (mix(right) ^ sum) + keyWord(key, sum);
  }
  writeWord(block, left);
  writeWord(block + 4, right);
}

// Random hex digits after the cipher text: never a whole block, so the
// reader drops them with the odd bytes.
QString randomTail() {
  QRandomGenerator *random = QRandomGenerator::global();
  const int digits = int(random->bounded(MAX_TAIL_DIGITS + 1));
  const QString number = QStringLiteral("%1").arg(random->bounded(0x0FFFFFFFu), 7, 16, QChar('0'));
  return number.left(digits).toUpper();
}

QString sealLine(const QString &line, uint32_t &sum, const TSEAL_KEY &key) {
  QByteArray bytes = ANSI_Encode(line);
  const qsizetype padded = (bytes.size() + BLOCK_SIZE - 1) / BLOCK_SIZE * BLOCK_SIZE;
  bytes = bytes.leftJustified(padded, ' ');
  for (qsizetype at = 0; at < bytes.size(); at += BLOCK_SIZE)
    encipherBlock(bytes.data() + at, sum, key);
  return BYT_ToHex(bytes) + randomTail();
}

QString openLine(const QString &line, uint32_t &sum, const TSEAL_KEY &key) {
  QByteArray bytes = STR_HexToBytes(line);
  bytes.truncate(bytes.size() / BLOCK_SIZE * BLOCK_SIZE);
  for (qsizetype at = bytes.size() - BLOCK_SIZE; at >= 0; at -= BLOCK_SIZE)
    decipherBlock(bytes.data() + at, sum, key);
  return STR_TrimRight(ANSI_Decode(bytes));
}
} // namespace

void SEAL_Text(QStringList &lines, const TSEAL_KEY &key) {
  uint32_t sum = 0;
  for (QString &line : lines)
    line = sealLine(line, sum, key);
  lines.prepend(HEADER + QStringLiteral("%1>").arg(sum, 8, 16, QChar('0')).toUpper());
}

bool SEAL_Open(QStringList &lines, const TSEAL_KEY &key) {
  if (lines.isEmpty() || !STR_RemoveSpaces(lines.first()).toUpper().contains(HEADER_MARK))
    return false;
  uint32_t sum = STR_HexToInt(STR_Between(lines.first(), QStringLiteral("<"), QStringLiteral(">")));
  lines.removeFirst();
  for (qsizetype i = lines.size() - 1; i >= 0; --i)
    lines[i] = openLine(lines[i], sum, key);
  return sum == 0;
}
