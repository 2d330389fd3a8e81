#include "wave_synth.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// A few milliseconds of fade at both ends of every segment keep it click-free.
constexpr double fadeMs = 4;
constexpr double amplitude = 0.45 * 32767;

struct TNoise {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 23) - 1.0;
  }
};

double waveValue(TWaveKind wave, double phase, TNoise &noise) {
  const double cycle = phase - std::floor(phase);
  switch (wave) {
  case TWaveKind::Sine: return std::sin(2 * std::numbers::pi * cycle);
  case TWaveKind::Square: return cycle < 0.5 ? 1.0 : -1.0;
  case TWaveKind::Saw: return 2 * cycle - 1;
  case TWaveKind::Triangle: return cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle;
  case TWaveKind::Noise: return noise.next();
  case TWaveKind::Gap: break;
  }
  return 0;
}

void appendLE16(QByteArray &out, uint16_t value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

void appendLE32(QByteArray &out, uint32_t value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

QByteArray waveHeader(uint32_t dataBytes) {
  QByteArray header;
  header.append("RIFF");
  appendLE32(header, 36 + dataBytes);
  header.append("WAVEfmt ");
  appendLE32(header, 16);
  appendLE16(header, 1); // PCM
  appendLE16(header, 1); // mono
  appendLE32(header, SGEN_SampleRate);
  appendLE32(header, SGEN_SampleRate * 2);
  appendLE16(header, 2);
  appendLE16(header, 16);
  header.append("data");
  appendLE32(header, dataBytes);
  return header;
}
} // namespace

QByteArray SGEN_Wave(const TSoundRecipe &recipe, uint32_t seed) {
  QByteArray samples;
  TNoise noise{seed};
  for (const TSoundSegment &segment : recipe.segments) {
    const int count = segment.ms * SGEN_SampleRate / 1000;
    const double fade = fadeMs * SGEN_SampleRate / 1000;
    double phase = 0;
    for (int i = 0; i < count; ++i) {
      const double along = double(i) / count;
      const double hz = segment.startHz + (segment.endHz - segment.startHz) * along;
      const double envelope = std::min({1.0, i / fade, (count - 1 - i) / fade});
      const double value = waveValue(segment.wave, phase, noise) * envelope * amplitude;
      appendLE16(samples, uint16_t(int16_t(std::lround(value))));
      phase += hz / SGEN_SampleRate;
    }
  }
  return waveHeader(uint32_t(samples.size())) + samples;
}
