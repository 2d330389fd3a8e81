// A full-size live update (1352 application rows) on the simulator's timing
// mode against the modelled limit of the stop-and-wait boot loader
// protocol, the adapter requests of the in-circuit row writers, and each
// mode's dry-run estimate beside the run it promises.
#include "bench/request_counting_port.h"
#include "device/frame_protocol.h"
#include "firmware/boot_loader_transfer.h"
#include "firmware/chip_read_back.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_selection.h"
#include "firmware/flash_service.h"
#include "firmware/update_firmware.h"
#include "firmware/update_run.h"
#include "flash/sim_flash_runtime.h"
#include "foundation/job.h"
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "hexfile/hex_reader.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "inproc/sim_inproc_backend.h"
#include "pic24/pic24_target.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/pin_port.h"
#include "seriallink/ser_obj.h"
#include "test_firmware_image.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {
constexpr int fullRows = 1344; // above the boot loader: 1352 application rows with the 8 below
constexpr double baud = 500000;

class TQuietShell : public TShell {
public:
  void pumpMessages() override {}
  void errorBox(const QString &) override {}
  void jobLine(const QString &line) override {
    if (onLine)
      onLine(line);
  }
  void busyChanged(TBusyPhase phase) override {
    if (phase == TBusyPhase::Finishing)
      UI_SetAbortFlag();
  }
  std::function<void(const QString &)> onLine;
};

QStringList image(const std::string &version) {
  QStringList lines;
  TTestFirmware firmware{version};
  firmware.applicationRows = fullRows;
  for (const std::string &line : TESTFW_HexLines(firmware))
    lines << QString::fromStdString(line);
  return lines;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct TBench {
  explicit TBench(std::shared_ptr<SimClock> clock) : adapter(std::make_shared<SimAdapter>(clock)) {
    SER_Reset();
    DEV_ResetState();
    PIC_Reset();
    JOB_ResetForTests();
    SHELL_Install(&shell);
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
  }
  ~TBench() {
    FTDI_UnregisterBackend(backend);
    SER_Reset();
    PIC_Reset();
    SHELL_Install(nullptr);
    SYS_SetTickSource({});
  }
  bool open() {
    adapter->setPinTarget(&runtime);
    return SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1);
  }

  TQuietShell shell;
  std::shared_ptr<SimAdapter> adapter;
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
  Pic24Target chip{PIC24_EP512GP806()};
  SimFlashRuntime runtime{adapter->instrument(), chip, adapter->clock()};
};

void liveUpdateFullSize(benchmark::State &state) {
  for (auto _ : state) {
    TBench bench(SimClock::system());
    bench.runtime.setTiming({.enabled = true});
    bench.adapter->modelLatencyTimer(true);
    bench.runtime.loadImage(image("G01.04"));
    // The latency timer as the tool sets it on connecting (the settings
    // default); the update lowers it while rows flow.
    if (!bench.open() || (SER().serSetUsbLatency(2), SER().serGetUsbLatency() != 2)) {
      state.SkipWithError("no port");
      return;
    }
    FW_Selection().fwLines = image("G01.05");
    FW_Selection().fwFile = QStringLiteral("full.hex");
    TUpdateOptions options = UPD_ReadOptions();
    options.live = options.useExecutive = true;
    options.debug = false;
    TUpdateOptions dry = options;
    dry.dryRun = true;
    const TUPD_RESULT planned = updateFirmware(dry);
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const TUPD_RESULT result = updateFirmware(options);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    if (!result.ok)
      state.SkipWithError(qPrintable(result.message));
    // Per row 387 bytes out and 3 back at 10 bits a byte, 1.5 ms to write,
    // 1 ms latency timer; and 170 page erases of 20 ms.
    const int rows = 1352;
    const double limit = rows * ((387 + 3) * 10 / baud + 0.0015 + 0.001) + 170 * 0.020;
    state.counters["rows"] = rows;
    state.counters["wall_s"] = wall;
    state.counters["dry_estimate_s"] = double(planned.estimateSeconds);
    state.counters["limit_s"] = limit;
    state.counters["wall_per_limit"] = wall / limit;
    state.counters["cpu_share"] = cpu / wall;
    FW_ResetSelectionForTests();
  }
}
BENCHMARK(liveUpdateFullSize)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// On USB every request waits for its answer (one round trip) and every
// bit-bang write is one control transfer; both about a millisecond.
constexpr double roundTripMs = 1.0;
constexpr double controlTransferMs = 1.0;

struct TRowCost {
  int64_t requests = 0;
  int64_t writes = 0;
  int64_t reads = 0;
  double seconds = 0;
};

template <typename Work> TRowCost rowCost(TRequestCountingPort &port, Work work) {
  port.requests = port.writes = port.reads = 0;
  const auto t0 = std::chrono::steady_clock::now();
  work();
  PIC_Flush();
  return {port.requests, port.writes, port.reads,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()};
}

void report(benchmark::State &state, const char *phase, const TRowCost &cost, double rows) {
  const std::string p = phase;
  state.counters[p + "_requests_per_row"] = double(cost.requests) / rows;
  state.counters[p + "_writes_per_row"] = double(cost.writes) / rows;
  state.counters[p + "_reads_per_row"] = double(cost.reads) / rows;
  state.counters[p + "_usb_ms_per_row"] =
      (double(cost.requests) * roundTripMs + double(cost.writes) * controlTransferMs) / rows;
  state.counters[p + "_ms_per_row_in_process"] = 1000 * cost.seconds / rows;
}

// Rows written by ICSP (reset vector and boot loader area) and their
// read-back: adapter requests, bit-bang writes and the modelled USB time
// per row, with plain ICSP sequences (PRIME) and through the executive
// (RECOVERY); plain read-back straight into VISI or through W0-W5.
void icspRows(benchmark::State &state) {
  const bool recovery = state.range(0) != 0;
  const auto sequence = state.range(1) != 0 ? TPicReadBack::Registers : TPicReadBack::Visi;
  for (auto _ : state) {
    TBench bench(SimClock::manual());
    uint32_t now = 0;
    SYS_SetTickSource([&now] { return now += 1; });
    bench.chip.memory().eraseFlash();
    if (recovery)
      bench.chip.executive().install();
    if (!bench.open()) {
      state.SkipWithError("no port");
      return;
    }
    TRequestCountingPort port;
    PIC_Setup(&port, 0, 1, 2, 3, 0, 0);
    PIC().readBack = sequence;
    PIC_ClearError();
    PIC_WriteCBus(0x70);
    PIC_DriveCtrlBits(true);
    PIC_EnterIcsp();
    TUpdateControl control;
    TUpdateRun run(control, false);
    const TCHIP_CONNECTION chip = FW_ConnectChip(recovery);
    TFLUSHY_CAPA capa;
    FLS_Defaults(2, capa);
    QByteArray hexImage(0x2100000, char(0xFF));
    uint32_t n = 0, lo = 0, hi = 0;
    hLoadFromTSLHex(image("G01.05"), hexImage, nullptr, 0, uint32_t(hexImage.size()), 0,
                    uint32_t(hexImage.size()) - 1, n, lo, hi, false);
    TUpdatePlan plan;
    plan.geometry = capa;
    plan.image = hexImage;
    plan.options.verify = false;
    for (uint32_t r = capa.bootRowFirst; r <= capa.bootRowLast; ++r)
      if (auto row = UPD_CutRow(hexImage, r, capa.rowAdr, 128))
        plan.bootRows.push_back(*row);
    const TUpdateRows rows = FW_ChipRowList(plan, false);
    const bool viaExecutive = recovery && chip.executive;
    const TRowCost write = rowCost(port, [&] { FW_ProgramChip(plan, run, false, viaExecutive); });
    int step = 0;
    const TRowCost readBack =
        rowCost(port, [&] { FW_ReadBackRows(rows, capa.rowAdr, viaExecutive, step, run); });
    if (!run.ok())
      state.SkipWithError(qPrintable(run.text()));
    state.counters["rows"] = double(rows.size());
    report(state, "write", write, double(rows.size()));
    report(state, "readback", readBack, double(rows.size()));
  }
}
// Every in-circuit mode end to end, as a technician meets it: pin writes,
// pin reads, adapter requests and the time they take at 1 ms per CBUS
// transfer for the whole in-circuit writer, beside the estimate the run
// showed first. The clock moves 1 ms per transfer, so the identification's
// time that scales the estimate is the modelled one.
// The last case is a live update: the pins serve only the executive's CRC
// of what the boot loader wrote, which every mode with an executive pays
// after the boot loader ("after boot loader" below).
struct TInCircuitCase {
  const char *name;
  bool running;     // the old firmware runs
  bool service;     // ... and offers its flash service
  bool executive;   // the part holds the programming executive
  int useExecutive; // [Flash] UseExecutive
  // [Flash] ReadBackThroughRegisters: Microchip's read-back sequence
  bool registers = false;
};
constexpr TInCircuitCase inCircuitCases[] = {
    {"dead instrument", false, false, false, 1},
    {"live instrument without flash service", true, false, false, 1},
    {"executive present (RECOVERY)", false, false, true, 1},
    {"--no-executive", false, false, false, 0},
    {"--no-executive, read back through W0-W5", false, false, false, 0, true},
    {"live update, executive in the part", true, true, true, 1},
};

void inCircuitModes(benchmark::State &state) {
  const TInCircuitCase &c = inCircuitCases[state.range(0)];
  for (auto _ : state) {
    TRequestCountingPort port;
    int64_t looks = 0;
    TBench bench(SimClock::manual());
    SYS_SetTickSource([&] { return uint32_t(port.transfers() + looks++ / 64); });
    if (c.running) {
      bench.runtime.loadImage(image("G01.04"));
      bench.runtime.setFaults({.capaZero = !c.service});
    } else {
      bench.chip.memory().eraseFlash();
      bench.runtime.powerOn();
    }
    if (c.executive)
      bench.chip.executive().install();
    if (!bench.open()) {
      state.SkipWithError("no port");
      return;
    }
    PIC_Setup(&port, 0, 1, 2, 3, 0, 0);
    PIC().readBack = c.registers ? TPicReadBack::Registers : TPicReadBack::Visi;
    FW_Selection().fwLines = image("G01.05");
    FW_Selection().fwFile = QStringLiteral("full.hex");
    QString estimate;
    int64_t transfersBeforeBootLoader = 0;
    bench.shell.onLine = [&](const QString &line) {
      if (line.startsWith(QStringLiteral("estimated duration:")))
        estimate = line;
      if (line.startsWith(QStringLiteral("flushyStartMsg=")))
        transfersBeforeBootLoader = port.writes + port.reads;
    };
    TUpdateOptions options = UPD_ReadOptions();
    options.live = true;
    options.useExecutive = c.useExecutive != 0;
    options.debug = false;
    // The dry run's estimate of the whole run, then the run on the same
    // clock: what a dry run promises against what the run takes.
    TUpdateOptions dry = options;
    dry.dryRun = true;
    const TUPD_RESULT planned = updateFirmware(dry);
    PIC_Flush();
    const uint32_t runStart = SYS_GetTick();
    TUpdateControl control;
    const TUPD_RESULT result = updateFirmware(options, &control);
    PIC_Flush();
    const double runSeconds = double(SYS_GetTick() - runStart) / 1000.0;
    std::printf("%-40s dry run: %-8s rows=%d estimate=%llu s; the run: %.0f s on the clock (%+.0f %%)\n",
                c.name, qPrintable(planned.mode), planned.plannedRows,
                static_cast<unsigned long long>(planned.estimateSeconds), runSeconds,
                runSeconds > 0 ? 100.0 * (double(planned.estimateSeconds) / runSeconds - 1) : 0.0);
    state.counters["dry_estimate_s"] = double(planned.estimateSeconds);
    state.counters["run_s"] = runSeconds;
    if (!result.ok)
      state.SkipWithError(qPrintable(result.message));
    const int64_t transfers = port.writes + port.reads;
    // The estimate's in-circuit part beside the modelled time; the memo's
    // line adds the boot loader's rows at the serial link's rate.
    const double estimated = double(control.progress.workTotal) * control.progress.msPerTransfer;
    const int64_t afterBootLoader = transfers - transfersBeforeBootLoader;
    std::printf("%-40s %-8s pin writes=%8lld reads=%6lld requests=%5lld modelled=%5.1f min  "
                "estimated=%5.1f min (%+.0f %%)  %s  after boot loader: %lld transfers, %.2f s\n",
                c.name, qPrintable(result.mode), static_cast<long long>(port.writes),
                static_cast<long long>(port.reads), static_cast<long long>(port.requests),
                double(transfers) / 60000.0, estimated / 60000.0, 100.0 * (estimated / double(transfers) - 1),
                qPrintable(estimate.isEmpty() ? QStringLiteral("no estimate shown") : estimate),
                static_cast<long long>(afterBootLoader), double(afterBootLoader) / 1000.0);
    state.counters["pin_writes"] = double(port.writes);
    state.counters["pin_reads"] = double(port.reads);
    state.counters["requests"] = double(port.requests);
    state.counters["modelled_min"] = double(transfers) / 60000.0;
    FW_ResetSelectionForTests();
  }
}
BENCHMARK(inCircuitModes)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(icspRows)
    ->ArgNames({"recovery", "registers"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
