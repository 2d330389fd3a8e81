// Cost of the port object per exchange: over an in-process fake adapter (the
// object's own overhead) and over a virtual adapter served by the simulator
// (one TCP round trip per driver call).
#include "seriallink/fake_ftdi_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "sim/sim_server.h"

namespace {
const QByteArray Frame(8, '\x5A');

std::shared_ptr<TFakeDevice> openFake(int extraDevices = 0) {
  SER_Reset();
  auto backend = std::make_shared<TFakeBackend>();
  auto device = backend->add("B1", "FT230X Basic UART", 3);
  for (int i = 0; i < extraDevices; ++i)
    backend->add(QStringLiteral("X%1").arg(i), "FT232R USB UART", i + 10);
  FTDI_RegisterBackend(backend);
  SER().serOpen("USB:[B1]", 0, 500000, 8, 1, 0, 100, 1, 1);
  return device;
}

void BM_ExchangeOverFakeAdapter(benchmark::State &state) {
  auto device = openFake();
  for (auto _ : state) {
    SER().serTx(Frame);
    device->incoming = device->written;
    device->written.clear();
    benchmark::DoNotOptimize(SER().serGetRxBytes());
    benchmark::DoNotOptimize(SER().serRx(int32_t(Frame.size())));
  }
  SER_Reset();
}
BENCHMARK(BM_ExchangeOverFakeAdapter);

void BM_QueryPortsWithEightDevices(benchmark::State &state) {
  openFake(7);
  SER().serClose();
  QStringList ports;
  for (auto _ : state) {
    SER().serQueryPorts(ports, "USB:[B1]", 2046, "");
    benchmark::DoNotOptimize(ports.size());
  }
  SER_Reset();
}
BENCHMARK(BM_QueryPortsWithEightDevices);

void BM_CbusToggleOverVirtualAdapter(benchmark::State &state) {
  SimAdapter adapter;
  SimServer server(adapter);
  server.start(0);
  qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLocal8Bit());
  SER_Reset();
  SER().serOpen("USB:[SIM48001]", 0, 500000, 8, 1, 0, 100, 1, 1);
  uint8_t mask = 0xF0;
  for (auto _ : state) {
    mask ^= 0x02; // PGC
    SER().serSetCBus(mask);
  }
  state.counters["toggles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  SER_Reset();
  qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
  server.stop();
}
BENCHMARK(BM_CbusToggleOverVirtualAdapter)->UseRealTime();
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
