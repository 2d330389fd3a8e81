#pragma once
// The samples of a PCM WAVE file, as the sound output plays them.
#include <QByteArray>
#include <optional>

struct TWave {
  int channels = 0;
  int rate = 0;
  QByteArray samples; // signed 16-bit little-endian, interleaved
};

// Empty for anything but 16-bit PCM with one or two channels and whole frames.
std::optional<TWave> SND_ReadWave(const QByteArray &file);
