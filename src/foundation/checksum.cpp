#include "foundation/checksum.h"

#include "foundation/protection_keys.h"
#include "foundation/strings.h"

namespace {
const QString CHECKSUM_MARK = QStringLiteral("CHECKSUM=<");

bool isChecksumLine(const QString &line) { return line.toUpper().contains(CHECKSUM_MARK); }

QString checksumLine(uint32_t sum) {
  return QStringLiteral("CheckSum=<%1>").arg(QStringLiteral("%1").arg(sum, 8, 16, QChar('0')).toUpper());
}
} // namespace

uint32_t CHK_LineHash(const QString &line, int lineNo, uint32_t seed) {
  const auto number = uint32_t(lineNo);
  const uint32_t shift = number & 15;
  uint32_t hash = number * (seed & CHK_SEED_MASK);
  for (QChar c : line)
    hash += uint32_t(c.unicode()) << shift;
  return hash;
}

TCHK_SUM CHK_Compute(const QStringList &lines, uint32_t seed) {
  TCHK_SUM sum;
  bool storedFound = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString &line = lines[i];
    if (!isChecksumLine(line)) {
      sum.computed += CHK_LineHash(line, int(i + 1), seed);
    } else if (!storedFound) {
      storedFound = true;
      sum.stored = STR_HexToInt(STR_Between(line, QStringLiteral("<"), QStringLiteral(">")));
    }
  }
  return sum;
}

bool CHK_Verify(const QStringList &lines, uint32_t seed) {
  if (lines.isEmpty())
    return false;
  const TCHK_SUM sum = CHK_Compute(lines, seed);
  return sum.computed == sum.stored;
}

void CHK_Append(QStringList &lines, uint32_t seed) {
  lines.removeIf(isChecksumLine);
  // The new last line does not shift the numbers of the lines before it.
  const uint32_t sum = CHK_Compute(lines, seed).computed;
  lines.append(checksumLine(sum));
}

void CHK_Strip(QStringList &lines) {
  lines.removeIf([](const QString &line) { return isChecksumLine(STR_RemoveSpaces(line)); });
}
