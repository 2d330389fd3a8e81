// Link-check round trips against the simulator, in-process and over the
// virtual adapter's TCP link. The CPU column is the tool's thread alone
// (the TCP server runs in a thread of its own); the silent case shows that
// waiting out a time-out costs next to no CPU. Counters: adapter requests
// per frame, and the round trip as a multiple of the frame's wire time.
#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "foundation/log.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "sim_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {
const QString device = QStringLiteral("USB:[SIM48001] TMV-480Z");

bool openPort() { return SER().serOpen(device, 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1); }

// Request and reply of a link check at 500000 baud, ten bits a byte.
constexpr double linkCheckWireUs = (7 + 5) * 10 / 0.5;

void linkChecks(benchmark::State &state, SimAdapter &adapter) {
  adapter.resetDataRequests();
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) {
    DEV_Command(DEV_LinkCheckCode, 0, {});
    if (DEV().lastResult != (state.range(0) ? DEV_NO_REPLY : DEV_OK)) {
      state.SkipWithError("unexpected result");
      break;
    }
  }
  const double frames = double(state.iterations());
  if (frames == 0)
    return;
  state.counters["requests"] = adapter.dataRequests().total() / frames;
  state.counters["x_wire"] = double(wall.nsecsElapsed()) / 1000.0 / frames / linkCheckWireUs;
}

SimFaults faultsFor(int64_t silent) {
  SimFaults faults;
  faults.silence = silent != 0;
  return faults;
}

void BM_LinkCheckInProcess(benchmark::State &state) {
  auto adapter = std::make_shared<SimAdapter>();
  adapter->instrument().setFaults(faultsFor(state.range(0)));
  auto backend = std::make_shared<SimInprocBackend>();
  backend->add(adapter);
  SER_Reset();
  FTDI_RegisterBackend(backend);
  if (!openPort())
    return state.SkipWithError("cannot open the in-process adapter");
  linkChecks(state, *adapter);
  SER_Reset();
}

void BM_LinkCheckOverTcp(benchmark::State &state) {
  SimAdapter adapter;
  adapter.instrument().setFaults(faultsFor(state.range(0)));
  SimServer server(adapter);
  if (!server.start())
    return state.SkipWithError("cannot listen");
  qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLatin1());
  SER_Reset();
  if (!openPort())
    return state.SkipWithError("cannot open the virtual adapter");
  linkChecks(state, adapter);
  SER_Reset();
  qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
}

// Argument 0: the instrument answers; 1: it stays silent (500 ms time-out).
BENCHMARK(BM_LinkCheckInProcess)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkCheckInProcess)->Arg(1)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkCheckOverTcp)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkCheckOverTcp)->Arg(1)->Iterations(4)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  LOG_SetFileName({});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
