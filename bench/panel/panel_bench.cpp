// The display mirror's share of a 100 ms tick: drawing a full 20 x 4 reply
// and reading a status reply.
#include "device/display_render.h"
#include "device/panel_status.h"
#include "foundation/bytes.h"

#include <benchmark/benchmark.h>

namespace {
QByteArray fullDisplay() {
  QByteArray reply;
  BYT_AppendLE(reply, 2, 20);
  BYT_AppendLE(reply, 2, 4);
  for (int i = 0; i < 80; ++i)
    reply.append(char(0x21 + i));
  return reply;
}

void BM_DisplayRender(benchmark::State &state) {
  const QByteArray reply = fullDisplay();
  QImage image = DSP_BlankImage();
  for (auto _ : state) {
    DSP_Render(reply, image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DisplayRender)->Unit(benchmark::kMicrosecond);

void BM_StatusRead(benchmark::State &state) {
  QByteArray reply;
  BYT_AppendLE(reply, 4, PANEL_StatusMagic);
  reply.append(12, '\0');
  BYT_AppendPiece(reply, QByteArray(6, '\x11'));
  BYT_AppendPiece(reply, QByteArray(27, '\x01'));
  for (auto _ : state)
    benchmark::DoNotOptimize(PANEL_ReadStatus(reply));
}
BENCHMARK(BM_StatusRead);
} // namespace

BENCHMARK_MAIN();
