// What one row costs on the USB wire of an FT232R, emulated through
// umockdev and driven by libftdi: control transfers per 128-instruction
// row by plain ICSP and through the executive (each CBUS change or pin read
// is one), and the round trips the tool waits for, each waited for alone
// and queued ([Interface] QueuedCbus); bulk transfers per boot loader row
// of a live update. Wall
// time per row is that of the emulation, a figure to compare runs by, not a
// hardware timing. Run under umockdev's preload (the bench target does).
#include "device/frame_protocol.h"
#include "firmware/firmware_selection.h"
#include "firmware/update_firmware.h"
#include "firmware/update_state.h"
#include "flash/sim_flash_runtime.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/settings.h"
#include "foundation/shell.h"
#include "ftdi_usb/sim_usb_testbed.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "pic24/pic24_target.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/libftdi_backend.h"
#include "seriallink/ser_obj.h"
#include "test_firmware_image.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
// Instruction rows written in each in-circuit measurement, and the divisor for its figures. A row
// is 128 instructions at two addresses each, so the three rows start at 0x000800, 0x000900 and
// 0x000A00.
constexpr int rows = 3;

// Stands in for the user interface: messages are dropped, and each message pump is passed on to
// onPump, which lets bootLoaderRows watch an update from inside the blocking updateFirmware call.
class TQuietShell : public TShell {
public:
  void errorBox(const QString &) override {}
  void jobLine(const QString &) override {}
  void pumpMessages() override {
    if (onPump)
      onPump();
  }
  // Nobody is there to press a button, so the shell raises the abort flag itself once the
  // Finishing phase is announced.
  void busyChanged(TBusyPhase phase) override {
    if (phase == TBusyPhase::Finishing)
      UI_SetAbortFlag();
  }
  std::function<void()> onPump;
};

QStringList image(const char *version) {
  QStringList lines;
  for (const std::string &line : TESTFW_HexLines({version}))
    lines << QString::fromStdString(line);
  return lines;
}

// Builds one row with a different word in each instruction, four bytes apiece: low byte first, the
// fourth zero. Instruction 77 is 0x0A0000 + 77 * 0x0101 = 0x0A4D4D, stored as 4D 4D 0A 00.
QByteArray testRow() {
  QByteArray bytes;
  for (uint32_t i = 0; i < 128; ++i) {
    const uint32_t word = 0x0A0000 + i * 0x0101;
    bytes += char(word), bytes += char(word >> 8), bytes += char(word >> 16), bytes += char(0);
  }
  return PIC_ReadImageRow(bytes, 0, 128).packed;
}

// Prints counter differences divided by n, which must not be zero. The counters are running
// totals, hence the two snapshots, while roundTrips is already a difference; the boot loader run
// leaves it at 0.
void report(const char *what, const SimUsbCounters &before, const SimUsbCounters &after, int n, qint64 ns,
            bool ok, uint64_t roundTrips = 0) {
  std::printf(
      "%-22s rows=%4d  control/row=%8.1f  round trips/row=%8.1f  bulkOut/row=%6.2f  bulkIn/row=%6.2f  "
      "ms/row=%8.2f  %s\n",
      what, n, double(after.control - before.control) / n, double(roundTrips) / n,
      double(after.bulkOut - before.bulkOut) / n, double(after.bulkIn - before.bulkIn) / n,
      double(ns) / 1e6 / n, ok ? "ok" : "FAILED");
}

bool open() {
  return SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1);
}

// Runs three measurements over the same addresses, and their order matters: the read-back expects
// the rows that plain ICSP has just written, and the executive is used only after PIC_EnterEicsp.
void inCircuitRows(SimFt232r &usb, Pic24Target &part, int queuedCbus) {
  CFG_WriteValue(QStringLiteral("Interface"), QStringLiteral("QueuedCbus"), QString::number(queuedCbus));
  if (!open()) {
    std::printf("cannot open the emulated adapter\n");
    return;
  }
  PIC_Setup(&SER(), CBUS_PIN_RESET, CBUS_PIN_PGC, CBUS_PIN_PGD, CBUS_PIN_LED, 0, 0);
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_Identify();
  const QByteArray row = testRow();
  const auto measure = [&](const char *what, const std::function<bool(uint32_t)> &write) {
    const SimUsbCounters before = usb.counters();
    const uint64_t roundTrips = FTDI_LibftdiRoundTrips();
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    // The write stands before "&& ok", so a failed row does not stop the later ones and the
    // division by rows still holds.
    for (int i = 0; i < rows; ++i)
      ok = write(0x000800 + uint32_t(i) * 0x100) && ok;
    const std::string label = std::string(what) + (queuedCbus > 1 ? " queued" : "");
    report(label.c_str(), before, usb.counters(), rows, timer.nsecsElapsed(), ok && PIC_Ok(),
           FTDI_LibftdiRoundTrips() - roundTrips);
  };
  measure("ICSP", [&](uint32_t a) { return PIC_WriteRowE(a, row); });
  measure("ICSP read-back", [&](uint32_t a) { return PIC_ReadCodeE(a, 128) == PIC_UnpackRow(row); });
  PIC_EnterEicsp();
  measure("executive", [&](uint32_t a) { return PIC_ExecProgRow(a, row); });
  // Compares instruction 77 of the first and last rows directly in the simulated memory, at
  // 0x00089A and 0x000A9A, without going over the wire.
  const bool same =
      part.memory().read(0x000800 + 2 * 77) == part.memory().read(0x000800 + 0x100 * (rows - 1) + 2 * 77);
  std::printf("%-12s rows read back %s\n", "", same ? "alike" : "DIFFERENT");
  PIC_Reset();
  SER().serClose();
}

// Updates a simulated instrument from G01.04 to G01.05 and measures only the boot loader phase,
// cut out of the whole update by watching the progress phase at each message pump.
void bootLoaderRows(SimFt232r &usb, SimFlashRuntime &runtime, TQuietShell &shell) {
  runtime.loadImage(image("G01.04"));
  if (!open()) {
    std::printf("cannot open the emulated adapter\n");
    return;
  }
  PIC_Setup(&SER(), CBUS_PIN_RESET, CBUS_PIN_PGC, CBUS_PIN_PGD, CBUS_PIN_LED, 0, 0);
  FW_Selection().fwLines = image("G01.05");
  FW_Selection().fwFile = QStringLiteral("firmware.hex");
  // Counted from the boot loader's start to the end of its rows.
  SimUsbCounters start{}, end{};
  int rowsAtStart = 0, rowsAtEnd = 0;
  QElapsedTimer timer;
  qint64 ns = 0;
  TUpdPhase last = TUpdPhase::Preparing;
  TUpdateControl control;
  // Acts only on a change of phase: entering BootLoader takes the opening figures, leaving it the
  // closing ones. It captures locals by reference, so it must be cleared before this function
  // returns, as the shell lives on.
  shell.onPump = [&] {
    if (control.progress.phase == last)
      return;
    if (control.progress.phase == TUpdPhase::BootLoader) {
      start = usb.counters();
      rowsAtStart = runtime.rowsWritten();
      timer.start();
    } else if (last == TUpdPhase::BootLoader) {
      ns = timer.nsecsElapsed();
      end = usb.counters();
      rowsAtEnd = runtime.rowsWritten();
    }
    last = control.progress.phase;
  };
  TUpdateOptions options = UPD_ReadOptions();
  options.live = options.useExecutive = true;
  options.debug = false;
  const TUPD_RESULT result = updateFirmware(options, &control);
  shell.onPump = {};
  // No closing row count was taken, for instance because the update ended while still in the boot
  // loader phase, so the figures are taken now.
  if (rowsAtEnd == 0)
    end = usb.counters(), rowsAtEnd = runtime.rowsWritten(), ns = timer.nsecsElapsed();
  // At least 1, so that an update that wrote no rows does not divide by zero.
  report("boot loader", start, end, std::max(rowsAtEnd - rowsAtStart, 1), ns, result.ok);
  FW_ResetSelectionForTests();
  SER().serClose();
}
} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // An inherited list of virtual adapters must not mix with the emulated USB one.
  qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
  TQuietShell shell;
  SHELL_Install(&shell);
  JOB_ResetForTests();
  SER_Reset();
  PIC_Reset();
  // A settings file of the bench's own, for [Interface] QueuedCbus.
  QTemporaryDir home;
  SYS_ResetForTests();
  SYS_Startup(home.filePath(QStringLiteral("Korvanite")));
  auto adapter = std::make_shared<SimAdapter>();
  auto usb = std::make_shared<SimFt232r>(adapter, SimAdapterName{});
  SimUsbTestbed testbed(usb, SimUsbClients::InProcess);
  if (!SimUsbTestbed::preloaded()) {
    std::printf("umockdev's preload library is not loaded: run under umockdev-wrapper\n");
    return 1;
  }
  // 0 has each round trip waited for alone, 8 queues them. Each pass gets a fresh part, detached
  // from the adapter before it goes out of scope.
  for (const int queuedCbus : {0, 8}) {
    Pic24Target part(PIC24_EP512GP806());
    part.executive().install();
    adapter->setPinTarget(&part);
    inCircuitRows(*usb, part, queuedCbus);
    adapter->setPinTarget(nullptr);
  }
  Pic24Target part(PIC24_EP512GP806());
  SimFlashRuntime runtime(adapter->instrument(), part, adapter->clock());
  adapter->setPinTarget(&runtime);
  bootLoaderRows(*usb, runtime, shell);
  adapter->setPinTarget(nullptr);
  SER_Reset();
  SHELL_Install(nullptr);
  return 0;
}
