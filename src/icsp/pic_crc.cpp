#include "icsp/pic_crc.h"

namespace {
uint32_t instructionAt(const QByteArray &image, uint32_t imageStart, uint32_t address) {
  if (address < imageStart)
    return 0xFFFFFF;
  const qint64 at = 2 * qint64(address - imageStart);
  if (at + 3 > image.size())
    return 0xFFFFFF;
  return uint32_t(uint8_t(image[at])) | uint32_t(uint8_t(image[at + 1])) << 8 |
         uint32_t(uint8_t(image[at + 2])) << 16;
}
} // namespace

uint16_t PIC_CrcCcitt(const QByteArray &bytes, uint16_t crc) {
  for (const char byte : bytes) {
    crc ^= uint16_t(uint8_t(byte) << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = crc & 0x8000 ? uint16_t(crc << 1 ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

uint16_t PIC_ImageCrc(const QByteArray &image, uint32_t imageStart, uint32_t address, uint32_t count) {
  uint16_t crc = 0xFFFF;
  for (uint32_t i = 0; i < count; i += 2) {
    const uint32_t a = instructionAt(image, imageStart, address + 2 * i);
    const bool pair = i + 1 < count;
    const uint32_t b = pair ? instructionAt(image, imageStart, address + 2 * i + 2) : 0;
    const char packed[6] = {char(a), char(a >> 8), char(a >> 16), char(b >> 16), char(b), char(b >> 8)};
    crc = PIC_CrcCcitt(QByteArray(packed, pair ? 6 : 4), crc);
  }
  return crc;
}
