// One supervisor tick with the instrument present (link check, display,
// status) against the in-process simulator, and the firmware signature scan
// that every dropped firmware file and the start-up go through.
#include "device/link_supervisor.h"
#include "firmware/firmware_signature.h"
#include "firmware/link_hooks.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "test_firmware_image.h"

#include <benchmark/benchmark.h>

namespace {
void supervisorTickPresent(benchmark::State &state) {
  auto backend = std::make_shared<SimInprocBackend>();
  backend->add(std::make_shared<SimAdapter>(SimClock::manual()));
  FTDI_RegisterBackend(backend);
  LINK_Initialize(FW_LinkHooks());
  LINK_Supervise();
  if (LINK_DeviceMonitor().state != LINK_Present)
    state.SkipWithError("instrument not present");
  for (auto _ : state)
    LINK_Supervise();
  SER_Reset();
  LINK_ResetForTests();
}
BENCHMARK(supervisorTickPresent)->Unit(benchmark::kMicrosecond);

void signatureScan(benchmark::State &state) {
  QStringList lines;
  for (const std::string &line : TESTFW_HexLines({}))
    lines << QString::fromStdString(line);
  for (auto _ : state)
    benchmark::DoNotOptimize(FW_ReadSignature(lines));
}
BENCHMARK(signatureScan)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
