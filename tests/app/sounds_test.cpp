#include "app/sound_player.h"
#include "foundation/job.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
uint32_t le32(const QByteArray &data, int at) { return qFromLittleEndian<uint32_t>(data.constData() + at); }
uint16_t le16(const QByteArray &data, int at) { return qFromLittleEndian<uint16_t>(data.constData() + at); }

TEST(Sounds, EveryNamedSoundIsAShortMono16BitWave) {
  for (int index = 0; index < 63; ++index) {
    SCOPED_TRACE(qPrintable(SND_Name(index)));
    QFile file(SND_ResourcePath(index));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wave = file.readAll();
    ASSERT_GE(wave.size(), 44);
    EXPECT_TRUE(wave.startsWith("RIFF") && wave.mid(8, 8) == "WAVEfmt ");
    EXPECT_EQ(le16(wave, 20), 1); // PCM
    EXPECT_EQ(le16(wave, 22), 1); // mono
    EXPECT_EQ(le32(wave, 24), 22050u);
    EXPECT_EQ(le16(wave, 34), 16);
    EXPECT_EQ(le32(wave, 40), uint32_t(wave.size() - 44));
    const uint32_t ms = le32(wave, 40) / 2 * 1000 / 22050;
    EXPECT_GE(ms, 49u);
    EXPECT_LE(ms, 400u);
  }
  EXPECT_TRUE(SND_ResourcePath(63).isEmpty());
}
} // namespace
