// What a read costs on the adapter: the full-size test image (1352 rows
// with data) and a mostly erased part (13 rows), through the executive. The
// clock moves 1 ms per CBUS transfer, as a real FT232R takes about that for
// one USB control transfer; waited, every transfer is a round trip, with
// queued CBUS writes only the requests are.
#include "bench/request_counting_port.h"
#include "device/frame_protocol.h"
#include "firmware/firmware_read.h"
#include "flash/sim_flash_runtime.h"
#include "foundation/job.h"
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "inproc/sim_inproc_backend.h"
#include "pic24/pic24_target.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "test_firmware_image.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
class TQuietShell : public TShell {
public:
  void pumpMessages() override {}
  void errorBox(const QString &) override {}
  void busyChanged(TBusyPhase phase) override {
    if (phase == TBusyPhase::Finishing)
      UI_SetAbortFlag();
  }
};

QStringList image(int applicationRows) {
  TTestFirmware firmware{"G01.04"};
  firmware.applicationRows = applicationRows;
  QStringList lines;
  for (const std::string &line : TESTFW_HexLines(firmware))
    lines << QString::fromStdString(line);
  return lines;
}

struct TReadCase {
  const char *name;
  int applicationRows;
};
constexpr TReadCase readCases[] = {{"full-size image", 1344}, {"mostly erased part", 4}};

void readPart(benchmark::State &state) {
  const TReadCase &c = readCases[state.range(0)];
  for (auto _ : state) {
    TQuietShell shell;
    SER_Reset();
    DEV_ResetState();
    PIC_Reset();
    JOB_ResetForTests();
    SHELL_Install(&shell);
    auto adapter = std::make_shared<SimAdapter>(SimClock::manual());
    auto backend = std::make_shared<SimInprocBackend>();
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
    Pic24Target chip{PIC24_EP512GP806()};
    SimFlashRuntime runtime{adapter->instrument(), chip, adapter->clock()};
    adapter->setPinTarget(&runtime);
    runtime.loadImage(image(c.applicationRows));
    chip.executive().install();
    TRequestCountingPort port;
    int64_t looks = 0;
    SYS_SetTickSource([&] { return uint32_t(port.transfers() + looks++ / 64); });
    if (!SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1)) {
      state.SkipWithError("no port");
      return;
    }
    PIC_Setup(&port, 0, 1, 2, 3, 0, 0);
    const TREAD_RESULT result = FW_ReadFirmware({});
    PIC_Flush();
    if (!result.ok)
      state.SkipWithError(qPrintable(result.message));
    const int64_t transfers = port.writes + port.reads;
    std::printf(
        "%-20s rows with data=%5d pages erased=%3d  pin writes=%9lld reads=%9lld  round trips waited=%9lld "
        "queued=%6lld  at 1 ms a transfer: %6.1f min\n",
        c.name, result.tally.rowsWithData, result.tally.pagesErased, static_cast<long long>(port.writes),
        static_cast<long long>(port.reads), static_cast<long long>(transfers),
        static_cast<long long>(port.requests), double(transfers) / 60000.0);
    state.counters["pin_writes"] = double(port.writes);
    state.counters["pin_reads"] = double(port.reads);
    state.counters["round_trips_waited"] = double(transfers);
    state.counters["round_trips_queued"] = double(port.requests);
    state.counters["modelled_min"] = double(transfers) / 60000.0;
    FTDI_UnregisterBackend(backend);
    SER_Reset();
    PIC_Reset();
    SHELL_Install(nullptr);
    SYS_SetTickSource({});
  }
}
BENCHMARK(readPart)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
