// The sound output against ALSA configurations of our own: a wave plays
// through a device that takes it, and without a device the caller learns
// so (and beeps instead).
#include "app/pcm_output.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct TPcmCase {
  const char *name;
  const char *config;
  bool played;
};

void PrintTo(const TPcmCase &c, std::ostream *os) { *os << c.name; }

class PcmOutputTest : public ::testing::TestWithParam<TPcmCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("asound.conf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().config);
    file.close();
    ::setenv("ALSA_CONFIG_PATH", config.toLocal8Bit().constData(), 1);
  }
  void TearDown() override { ::unsetenv("ALSA_CONFIG_PATH"); }
  QTemporaryDir dir;
};

TEST_P(PcmOutputTest, PlaysWhereADeviceTakesTheWave) {
  TWave wave;
  wave.channels = 2;
  wave.rate = 22050;
  wave.samples = QByteArray(4 * 2205, '\x11');
  const std::atomic<bool> stop{false};
  EXPECT_EQ(PCM_Play(wave, stop), GetParam().played);
}

INSTANTIATE_TEST_SUITE_P(Devices, PcmOutputTest,
                         ::testing::Values(TPcmCase{"NullDevice", "pcm.!default { type null }\n", true},
                                           TPcmCase{"NoDevice", "\n", false}),
                         [](const testing::TestParamInfo<TPcmCase> &p) { return std::string(p.param.name); });
} // namespace
