#include "icsp/pic_operations.h"

namespace {
// Per group of two instructions (eight image bytes): A0 A1 A2 B2 B0 B1; the
// fourth byte of each instruction is not part of it.
constexpr int PACK_ORDER[8] = {0, 1, 2, 6, 4, 5, -1, -1};
} // namespace

TImageRow PIC_ReadImageRow(const QByteArray &image, int offset, int n) {
  TImageRow row;
  if (offset < 0 || n <= 0 || offset >= image.size())
    return row;
  const QByteArray raw = image.mid(offset, 4 * n);
  for (int i = 0; i < raw.size(); ++i) {
    if (uint8_t(raw[i]) != 0xFF)
      row.hasData = true;
    const int j = PACK_ORDER[i % 8];
    const int from = i / 8 * 8 + j;
    if (j >= 0)
      row.packed += from < raw.size() ? raw[from] : char(0xFF);
  }
  return row;
}

std::vector<uint32_t> PIC_UnpackRow(const QByteArray &packed) {
  std::vector<uint32_t> words;
  const auto byte = [&packed](qsizetype i) { return uint32_t(uint8_t(packed[i])); };
  for (qsizetype i = 0; i + 6 <= packed.size(); i += 6) {
    words.push_back(byte(i + 2) << 16 | byte(i + 1) << 8 | byte(i));
    words.push_back(byte(i + 3) << 16 | byte(i + 5) << 8 | byte(i + 4));
  }
  return words;
}
