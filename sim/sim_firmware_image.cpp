#include "sim_firmware_image.h"

#include <QByteArray>
#include <cctype>
#include <map>

namespace {
constexpr uint8_t dataRecord = 0x00;
constexpr uint8_t endRecord = 0x01;
constexpr uint8_t linearAddressRecord = 0x04;
constexpr int maxValueLength = 64;

bool readRecord(const QString &line, QByteArray &bytes) {
  const QByteArray text = line.trimmed().toLatin1();
  if (!text.startsWith(':') || text.size() < 11 || text.size() % 2 == 0)
    return false;
  for (char c : text.mid(1))
    if (!std::isxdigit(uchar(c)))
      return false;
  bytes = QByteArray::fromHex(text.mid(1));
  uint8_t sum = 0;
  for (char b : bytes)
    sum = uint8_t(sum + uint8_t(b));
  return sum == 0 && bytes.size() == uint8_t(bytes[0]) + 5;
}

QString valueOf(const QByteArray &text, const QByteArray &tag) {
  const qsizetype at = text.indexOf(tag);
  if (at < 0)
    return {};
  const qsizetype start = at + tag.size();
  qsizetype end = text.indexOf('\0', start);
  if (end < 0)
    end = text.size();
  return QString::fromLatin1(text.mid(start, std::min<qsizetype>(end - start, maxValueLength)));
}
} // namespace

bool SIM_ReadHexBytes(const QStringList &hexLines, std::map<uint32_t, uint8_t> &flash) {
  uint32_t base = 0;
  for (const QString &line : hexLines) {
    if (line.trimmed().isEmpty())
      continue;
    QByteArray record;
    if (!readRecord(line, record))
      return false;
    const uint32_t address = uint32_t(uint8_t(record[1])) << 8 | uint8_t(record[2]);
    const uint8_t type = uint8_t(record[3]);
    if (type == endRecord)
      break;
    if (type == linearAddressRecord && record.size() == 7)
      base = (uint32_t(uint8_t(record[4])) << 8 | uint8_t(record[5])) << 16;
    if (type == dataRecord)
      for (int i = 0; i < uint8_t(record[0]); ++i)
        flash[base + address + uint32_t(i)] = uint8_t(record[4 + i]);
  }
  return !flash.empty();
}

SimFirmwareTags SIM_TagsFromText(const QByteArray &text) {
  return {valueOf(text, "_0xCA97_VERSION="), valueOf(text, "_0xCA97_SID=")};
}

bool SIM_ReadFirmwareTags(const QStringList &hexLines, SimFirmwareTags &tags) {
  std::map<uint32_t, uint8_t> flash;
  if (!SIM_ReadHexBytes(hexLines, flash))
    return false;
  // Each program word takes four HEX addresses; its low 16 bits hold text.
  QByteArray text;
  for (const auto &[address, byte] : flash)
    if (address % 4 < 2)
      text.append(char(byte));
  tags = SIM_TagsFromText(text);
  return true;
}
