#include "app/wave_data.h"

#include <QtEndian>

namespace {
constexpr qsizetype chunkHeader = 8;
constexpr qsizetype formatSize = 16;

uint32_t le32(const QByteArray &data, qsizetype at) {
  return qFromLittleEndian<uint32_t>(data.constData() + at);
}
uint16_t le16(const QByteArray &data, qsizetype at) {
  return qFromLittleEndian<uint16_t>(data.constData() + at);
}
} // namespace

std::optional<TWave> SND_ReadWave(const QByteArray &file) {
  if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
    return std::nullopt;
  TWave wave;
  int bits = 0;
  bool pcm = false;
  std::optional<QByteArray> samples;
  // Chunks are word aligned; a size past the end of the file ends the walk.
  for (qsizetype at = 12; at + chunkHeader <= file.size();) {
    const QByteArray id = file.mid(at, 4);
    const qsizetype size = le32(file, at + 4);
    const qsizetype body = at + chunkHeader;
    if (size > file.size() - body)
      return std::nullopt;
    if (id == "fmt " && size >= formatSize) {
      pcm = le16(file, body) == 1;
      wave.channels = le16(file, body + 2);
      wave.rate = int(le32(file, body + 4));
      bits = le16(file, body + 14);
    } else if (id == "data") {
      samples = file.mid(body, size);
    }
    at = body + size + (size & 1);
  }
  if (!pcm || bits != 16 || wave.channels < 1 || wave.channels > 2 || wave.rate <= 0 || !samples)
    return std::nullopt;
  if (samples->size() % (2 * wave.channels) != 0)
    return std::nullopt;
  wave.samples = *samples;
  return wave;
}
