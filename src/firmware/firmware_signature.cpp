#include "firmware/firmware_signature.h"

#include "foundation/ansi.h"
#include "foundation/strings.h"
#include "hexfile/hex_reader.h"

namespace {
constexpr uint32_t imageSize = 0x100000;
constexpr int groupSize = 16;
// The low two bytes of the four program words in a 16-byte group.
constexpr int textOffsets[] = {0, 1, 4, 5, 8, 9, 12, 13};
constexpr int maxEntryLength = 50;
const QString versionTag = QStringLiteral("_0xCA97_VERSION=");
const QString sidTag = QStringLiteral("_0xCA97_SID=");

bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }
bool isLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool isHexDigit(uint8_t b) { return isDigit(b) || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }

bool matches(char16_t wildcard, uint8_t b) {
  switch (wildcard) {
  case u'#': return isDigit(b);
  case u'$': return isLetter(b) || isDigit(b);
  case u'^': return b == 0;
  case u'|': return QByteArrayView("DFSVdfsv").contains(char(b));
  case u'~': return true;
  case u'\u00A7': return isLetter(b);
  case u'\u00B0': return isHexDigit(b);
  default: return wildcard == b;
  }
}

bool matchesAt(const QString &pattern, const QByteArray &bytes, qsizetype start) {
  for (qsizetype k = 0; k < pattern.size(); ++k)
    if (!matches(pattern[k].unicode(), uint8_t(bytes[start + k])))
      return false;
  return true;
}

// The identity text of an image: low 16 bits of every program word.
QByteArray textStream(const QByteArray &image, uint32_t stored) {
  QByteArray stream;
  for (uint32_t group = 0; group < stored; group += groupSize)
    for (int offset : textOffsets)
      stream.append(image[qsizetype(group) + offset]);
  return stream;
}

QString entryValue(const QString &tag, const QByteArray &stream, bool &found) {
  const TPATTERN_MATCH match = MEM_FindPattern(tag, stream, maxEntryLength);
  found = match.found;
  return found ? STR_SplitKeyValue(ANSI_Decode(match.text)).value : QString();
}
} // namespace

TPATTERN_MATCH MEM_FindPattern(const QString &pattern, const QByteArray &bytes, int maxLength) {
  TPATTERN_MATCH result;
  // The last two start positions are never tried.
  const qsizetype lastStart = bytes.size() - pattern.size() - 2;
  for (qsizetype start = 0; start <= lastStart; ++start) {
    if (!matchesAt(pattern, bytes, start))
      continue;
    result.found = true;
    result.text = bytes.mid(start, pattern.size());
    for (qsizetype i = start + pattern.size(); i < bytes.size() && result.text.size() < maxLength; ++i) {
      result.text.append(bytes[i]);
      if (bytes[i] == 0)
        break;
    }
    if (result.text.endsWith('\0'))
      result.text.chop(1);
    return result;
  }
  return result;
}

TFW_SIGNATURE FW_ReadSignature(const QStringList &lines) {
  TFW_SIGNATURE signature;
  QByteArray image(imageSize, char(0xFF));
  uint32_t stored = 0, low = 0, high = 0;
  if (hLoadFromTSLHex(lines, image, nullptr, 0, imageSize, 0, imageSize - 1, stored, low, high, true) != 0)
    return signature;
  return FW_ScanSignature(image, std::min(stored, imageSize));
}

TFW_SIGNATURE FW_ScanSignature(const QByteArray &image, uint32_t stored) {
  TFW_SIGNATURE signature;
  stored = std::min(stored, uint32_t(image.size()) / groupSize * groupSize);
  if (stored == 0)
    return signature;
  const QByteArray stream = textStream(image, stored);
  bool versionFound = false, sidFound = false;
  signature.version = entryValue(versionTag, stream, versionFound);
  signature.sid = entryValue(sidTag, stream, sidFound);
  signature.ok = versionFound && sidFound;
  return signature;
}
