// A full-size live update (1352 application rows) on the simulator's timing
// mode against the modelled limit of the stop-and-wait boot loader
// protocol, and the CBUS traffic of the in-circuit row writers.
#include "device/frame_protocol.h"
#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_selection.h"
#include "firmware/flash_service.h"
#include "firmware/update_firmware.h"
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
#include "seriallink/ser_obj.h"
#include "test_firmware_image.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

namespace {
constexpr int fullRows = 1344; // above the boot loader: 1352 application rows with the 8 below
constexpr double baud = 500000;

class TQuietShell : public TShell {
public:
  void pumpMessages() override {}
  void errorBox(const QString &) override {}
  void jobLine(const QString &) override {}
  void busyChanged(TBusyPhase phase) override {
    if (phase == TBusyPhase::Finishing)
      UI_SetAbortFlag();
  }
};

// Counts the pin states the adapter applies and the levels read back.
class TCountingPins : public SimPinTarget {
public:
  explicit TCountingPins(SimPinTarget &t) : target(t) {}
  void drive(uint8_t outputs, uint8_t levels) override {
    ++writes;
    target.drive(outputs, levels);
  }
  uint8_t sense() const override {
    ++reads;
    return target.sense();
  }
  uint8_t drivenByTarget() const override { return target.drivenByTarget(); }
  SimPinTarget &target;
  int64_t writes = 0;
  mutable int64_t reads = 0;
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
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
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
    adapter->setPinTarget(&pins);
    return SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1);
  }

  TQuietShell shell;
  std::shared_ptr<SimAdapter> adapter;
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
  Pic24Target chip{PIC24_EP512GP806()};
  SimFlashRuntime runtime{adapter->instrument(), chip, adapter->clock()};
  TCountingPins pins{runtime};
};

void liveUpdateFullSize(benchmark::State &state) {
  for (auto _ : state) {
    TBench bench(SimClock::system());
    bench.runtime.setTiming({.enabled = true});
    bench.runtime.loadImage(image("G01.04"));
    if (!bench.open()) {
      state.SkipWithError("no port");
      return;
    }
    FW_Selection().fwLines = image("G01.05");
    FW_Selection().fwFile = QStringLiteral("full.hex");
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const TUPD_RESULT result = updateFirmware({.live = 1, .useExecutive = 1, .debug = 0});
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
    state.counters["limit_s"] = limit;
    state.counters["wall_per_limit"] = wall / limit;
    state.counters["cpu_share"] = cpu / wall;
    FW_ResetSelectionForTests();
  }
}
BENCHMARK(liveUpdateFullSize)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Rows written by ICSP (reset vector and boot loader area): CBUS pin states
// the part sees and time per row, with plain ICSP sequences (PRIME) and
// through the executive (RECOVERY). In process the time is the tool's own
// work; on a USB adapter the queued writes add their transfer times.
void icspRows(benchmark::State &state) {
  const bool recovery = state.range(0) != 0;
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
    PIC_Setup(&SER(), {}, {}, {}, 0, 1, 2, 3, 0, 0);
    PIC_ClearError();
    PIC_WriteCBus(0x70);
    PIC_DriveCtrlBits(true);
    PIC_EnterIcsp();
    UPD_Clear();
    const TCHIP_CONNECTION chip = FW_ConnectChip(recovery);
    TFLUSHY_CAPA capa;
    FLS_Defaults(2, capa);
    QByteArray hexImage(0x2100000, char(0xFF));
    uint32_t n = 0, lo = 0, hi = 0;
    hLoadFromTSLHex(image("G01.05"), hexImage, nullptr, 0, uint32_t(hexImage.size()), 0, uint32_t(hexImage.size()) - 1,
                    n, lo, hi, false);
    const qsizetype rows = FW_ChipRowList(hexImage, capa, {}).size();
    bench.pins.writes = bench.pins.reads = 0;
    const auto t0 = std::chrono::steady_clock::now();
    FW_ProgramChip(hexImage, capa, {}, {}, recovery && chip.executive, false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!UPD_Ok())
      state.SkipWithError(qPrintable(UPD().text));
    state.counters["rows"] = double(rows);
    state.counters["cbus_pin_changes_per_row"] = double(bench.pins.writes + bench.pins.reads) / double(rows);
    state.counters["ms_per_row_in_process"] = 1000 * seconds / double(rows);
  }
}
BENCHMARK(icspRows)->ArgName("recovery")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
