#include "app/sound_player.h"
#include "app/wave_data.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
QByteArray le(uint32_t value, int bytes) {
  QByteArray out(bytes, '\0');
  for (int i = 0; i < bytes; ++i)
    out[i] = char(value >> (8 * i));
  return out;
}

QByteArray chunk(const QByteArray &id, const QByteArray &body) {
  return id + le(uint32_t(body.size()), 4) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray format(int tag, int channels, int rate, int bits) {
  return le(uint32_t(tag), 2) + le(uint32_t(channels), 2) + le(uint32_t(rate), 4) +
         le(uint32_t(rate * channels * bits / 8), 4) + le(uint32_t(channels * bits / 8), 2) +
         le(uint32_t(bits), 2);
}

QByteArray riff(const QByteArray &chunks) {
  return "RIFF" + le(uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks;
}

TEST(WaveData, ReadsFramesPastOtherChunks) {
  const QByteArray samples("\x01\x02\x03\x04", 4);
  const auto wave = SND_ReadWave(
      riff(chunk("LIST", "abc") + chunk("fmt ", format(1, 2, 44100, 16)) + chunk("data", samples)));
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->channels, 2);
  EXPECT_EQ(wave->rate, 44100);
  EXPECT_EQ(wave->samples, samples);
}

TEST(WaveData, RefusesWhatTheOutputCannotPlay) {
  const QByteArray twoFrames("\0\0\0\0", 4);
  const QByteArray pcm16 = chunk("fmt ", format(1, 1, 22050, 16));
  struct TCase {
    const char *name;
    QByteArray file;
  };
  const TCase cases[] = {
      {"no RIFF header", "RIFX" + riff(pcm16 + chunk("data", twoFrames)).mid(4)},
      {"no format", riff(chunk("data", twoFrames))},
      {"no data", riff(pcm16)},
      {"compressed", riff(chunk("fmt ", format(2, 1, 22050, 16)) + chunk("data", twoFrames))},
      {"8-bit", riff(chunk("fmt ", format(1, 1, 22050, 8)) + chunk("data", twoFrames))},
      {"six channels", riff(chunk("fmt ", format(1, 6, 22050, 16)) + chunk("data", QByteArray(12, '\0')))},
      {"half a frame", riff(pcm16 + chunk("data", QByteArray(3, '\0')))},
      {"data past the end", riff(pcm16 + chunk("data", twoFrames)).chopped(1)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(SND_ReadWave(c.file));
  }
}

TEST(WaveData, EverySignalSoundIsPlayable) {
  for (int index = 0; index < 63; ++index) {
    QFile file(SND_ResourcePath(index));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << index;
    EXPECT_TRUE(SND_ReadWave(file.readAll())) << index;
  }
}
} // namespace
