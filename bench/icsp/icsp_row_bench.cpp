// Cost of one 128-instruction row on the PIC24EP512GP806 model: plain ICSP
// (PIC_WriteRowE) and the executive (PIC_ExecProgRow), over the in-process
// adapter and over the virtual adapter's TCP protocol. Wall time includes
// the waits the sequences ask for.
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "inproc/sim_inproc_backend.h"
#include "pic24/pic24_target.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "sim_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

// Counts pin writes (every drive) and pin reads (every sense) on the way
// to the chip.
class TCountingPins : public SimPinTarget {
public:
  explicit TCountingPins(SimPinTarget &inner) : chip(inner) {}
  void drive(uint8_t outputs, uint8_t levels) override {
    ++writes;
    chip.drive(outputs, levels);
  }
  uint8_t sense() const override {
    ++reads;
    return chip.sense();
  }
  uint8_t drivenByTarget() const override { return chip.drivenByTarget(); }
  long writes = 0;
  mutable long reads = 0;

private:
  SimPinTarget &chip;
};

QByteArray testRow() {
  QByteArray image;
  for (uint32_t i = 0; i < 128; ++i) {
    const uint32_t word = 0x0A0000 + i * 0x0101;
    image += char(word), image += char(word >> 8), image += char(word >> 16), image += char(0);
  }
  return PIC_ReadImageRow(image, 0, 128).packed;
}

void measure(const char *transport, const char *path, TCountingPins &pins, const std::function<bool()> &write) {
  pins.writes = 0;
  pins.reads = 0;
  PIC_ClearError();
  QElapsedTimer timer;
  timer.start();
  const bool ok = write() && PIC_Ok();
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  std::printf("%-10s %-6s writes=%6ld reads=%5ld time=%9.1f ms  %s\n", transport, path, pins.writes, pins.reads, ms,
              ok ? "ok" : "FAILED");
}

void runOn(const char *transport, SimAdapter &adapter) {
  Pic24Target chip(PIC24_EP512GP806());
  chip.executive().install();
  TCountingPins pins(chip);
  adapter.setPinTarget(&pins);
  if (!SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, 100, 1, 1)) {
    std::printf("%-10s cannot open the adapter\n", transport);
    return;
  }
  PIC_Setup(&SER(), {}, {}, {}, 0, 1, 2, 3, 0, 0);
  PIC_ClearError();
  PIC_WriteCBus(0x70);
  PIC_Identify();
  const QByteArray row = testRow();
  measure(transport, "ICSP", pins, [&] { return PIC_WriteRowE(0x000400, row); });
  PIC_EnterEicsp();
  measure(transport, "EICSP", pins, [&] { return PIC_ExecProgRow(0x000800, row); });
  const bool same = chip.memory().read(0x000400 + 2 * 77) == chip.memory().read(0x000800 + 2 * 77);
  std::printf("%-10s rows read back %s\n", transport, same ? "alike" : "DIFFERENT");
  SER().serClose();
  adapter.setPinTarget(nullptr);
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
  SER_Reset();
  auto inproc = std::make_shared<SimInprocBackend>();
  auto local = std::make_shared<SimAdapter>();
  inproc->add(local);
  FTDI_RegisterBackend(inproc);
  runOn("in-process", *local);

  SER_Reset();
  SimAdapter remote;
  SimServer server(remote);
  if (!server.start())
    return 1;
  qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLatin1());
  FTDI_ResetBackends();
  runOn("tcp", remote);
  SER_Reset();
  server.stop();
  return 0;
}
