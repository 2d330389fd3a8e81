#include "hexfile/hex_writer.h"

#include <algorithm>

namespace {
constexpr int bytesPerRecord = 16;
constexpr uint8_t dataType = 0x00, endType = 0x01, linearType = 0x04;

QString record(uint8_t type, uint16_t address, const QByteArray &data) {
  QByteArray bytes;
  bytes.append(char(data.size()));
  bytes.append(char(address >> 8));
  bytes.append(char(address));
  bytes.append(char(type));
  bytes.append(data);
  uint8_t sum = 0;
  for (const char b : bytes)
    sum = uint8_t(sum + uint8_t(b));
  bytes.append(char(uint8_t(-sum)));
  return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
}

QString linearAddress(uint32_t upper) {
  QByteArray data;
  data.append(char(upper >> 8));
  data.append(char(upper));
  return record(linearType, 0, data);
}
} // namespace

QStringList HEX_WriteLines(const std::vector<THexBlock> &blocks) {
  // The upper address the reader starts with is 0; the record says so
  // anyway, as the firmware files begin with it.
  QStringList lines{linearAddress(0)};
  uint32_t upper = 0;
  for (const THexBlock &block : blocks) {
    qsizetype at = 0;
    while (at < block.bytes.size()) {
      const uint32_t address = block.address + uint32_t(at);
      if (address >> 16 != upper) {
        upper = address >> 16;
        lines << linearAddress(upper);
      }
      // A record never crosses into the next 64 KiB.
      const qsizetype toBoundary = qsizetype(0x10000 - (address & 0xFFFF));
      const qsizetype n = std::min({qsizetype(bytesPerRecord), block.bytes.size() - at, toBoundary});
      lines << record(dataType, uint16_t(address), block.bytes.mid(at, n));
      at += n;
    }
  }
  lines << record(endType, 0, {});
  return lines;
}
