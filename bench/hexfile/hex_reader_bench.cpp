// Loading a 2 MiB firmware image the way the update does.
#include "hexfile/hex_reader.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t imageSize = 0x2100000;
constexpr int imageBytes = 2 * 1024 * 1024;
constexpr int bytesPerRecord = 32;

QString record(uint16_t address, uint8_t type, const QByteArray &data) {
  QByteArray bytes;
  bytes.append(static_cast<char>(data.size()));
  bytes.append(static_cast<char>(address >> 8));
  bytes.append(static_cast<char>(address));
  bytes.append(static_cast<char>(type));
  bytes.append(data);
  uint8_t sum = 0;
  for (const char b : bytes)
    sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
  bytes.append(static_cast<char>(-sum));
  return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
}

QStringList firmwareText() {
  QStringList lines;
  QByteArray data(bytesPerRecord, '\0');
  for (int address = 0; address < imageBytes; address += bytesPerRecord) {
    if (address % 0x10000 == 0) {
      QByteArray upper;
      upper.append(static_cast<char>(address >> 24)).append(static_cast<char>(address >> 16));
      lines << record(0, 0x04, upper);
    }
    for (int i = 0; i < bytesPerRecord; ++i)
      data[i] = static_cast<char>(address + i * 7);
    lines << record(static_cast<uint16_t>(address), 0x00, data);
  }
  lines << QStringLiteral(":00000001FF");
  return lines;
}

void BM_LoadTwoMiBImage(benchmark::State &state) {
  const QStringList lines = firmwareText();
  QByteArray buf(imageSize, static_cast<char>(0xFF));
  QByteArray mask(imageSize, '\0');
  for (auto _ : state) {
    uint32_t byt = 0, aLo = 0, aHi = 0;
    const int32_t result =
        hLoadFromTSLHex(lines, buf, &mask, 0, imageSize, 0, imageSize - 1, byt, aLo, aHi, false);
    if (result != 0 || byt != imageBytes)
      state.SkipWithError(hErrorObject().msg.toStdString().c_str());
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{imageBytes});
}
BENCHMARK(BM_LoadTwoMiBImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
