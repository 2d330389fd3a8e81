// Cost of one 128-instruction row on the PIC24EP512GP806 model: plain ICSP
// (PIC_WriteRowE) and the executive (PIC_ExecProgRow), in process and over
// the virtual adapter's TCP protocol with and without queued writes
// (BITBANG). Pin writes and reads are set beside the protocol's minimum:
// two writes per clock the part sees, one read per bit whose value the
// sequence uses and one ready look per executive command. Rows per second
// include the waits the sequences ask for. The CRCP line is one executive
// CRC over a full application, for the cost of verifying an update.
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "inproc/sim_inproc_backend.h"
#include "pic24/pic24_target.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "sim_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

constexpr uint8_t PGC = 0x2, PGD = 0x4;

// What the part sees: clocks, and the bits it presents on PGD.
class TClockCounter : public SimPinTarget {
public:
  explicit TClockCounter(SimPinTarget &inner) : chip(inner) {}
  void drive(uint8_t outputs, uint8_t levels) override {
    const bool rising = (outputs & levels & PGC) && !(lastOutputs & lastLevels & PGC);
    lastOutputs = outputs;
    lastLevels = levels;
    ++writes;
    chip.drive(outputs, levels);
    if (rising) {
      ++clocks;
      if (chip.drivenByTarget() & PGD)
        ++partBits;
    }
  }
  uint8_t sense() const override { return chip.sense(); }
  uint8_t drivenByTarget() const override { return chip.drivenByTarget(); }
  long writes = 0, clocks = 0, partBits = 0;

private:
  SimPinTarget &chip;
  uint8_t lastOutputs = 0, lastLevels = 0;
};

// What the tool asks of the adapter.
class TCountingPort : public TPinPort {
public:
  void pinWrite(uint8_t b) override { SER().pinWrite(b); }
  bool pinRead(uint8_t &levels) override {
    ++reads;
    return SER().pinRead(levels);
  }
  bool pinFlush() override { return SER().pinFlush(); }
  uint8_t pinImage() const override { return SER().pinImage(); }
  void pinSample() override {
    ++reads;
    SER().pinSample();
  }
  QByteArray pinTakeSamples() override { return SER().pinTakeSamples(); }
  long reads = 0;
};

QByteArray testRow() {
  QByteArray image;
  for (uint32_t i = 0; i < 128; ++i) {
    const uint32_t word = 0x0A0000 + i * 0x0101;
    image += char(word), image += char(word >> 8), image += char(word >> 16), image += char(0);
  }
  return PIC_ReadImageRow(image, 0, 128).packed;
}

struct TPath {
  const char *name;
  // Readings the sequence clocks past unread (the first WR poll of a cycle)
  // and executive commands (one ready look each).
  int discardedWords;
  int execCommands;
  std::function<bool(uint32_t address)> write;
};

void measure(const char *transport, const TPath &path, TClockCounter &pins, TCountingPort &port, int rows) {
  pins.writes = pins.clocks = pins.partBits = 0;
  port.reads = 0;
  PIC_ClearError();
  const bool ok = path.write(0x000400) && PIC_Ok();
  const long writes = pins.writes, reads = port.reads;
  const long minWrites = 2 * pins.clocks;
  const long minReads = pins.partBits - 16L * path.discardedWords + path.execCommands;
  QElapsedTimer timer;
  timer.start();
  bool allOk = ok;
  for (int i = 0; i < rows; ++i)
    allOk = path.write(0x000800 + uint32_t(i) * 0x100) && allOk;
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  std::printf(
      "%-14s %-6s writes=%6ld min=%6ld ratio=%.4f  reads=%5ld min=%4ld ratio=%.4f  rows/s=%9.2f  %s\n",
      transport, path.name, writes, minWrites, double(writes) / double(minWrites), reads, minReads,
      double(reads) / double(minReads), double(rows) / seconds, allOk && PIC_Ok() ? "ok" : "FAILED");
}

void runOn(const char *transport, SimAdapter &adapter, int rows) {
  Pic24Target chip(PIC24_EP512GP806());
  chip.executive().install();
  TClockCounter pins(chip);
  TCountingPort port;
  adapter.setPinTarget(&pins);
  if (!SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, 100, 1, 1)) {
    std::printf("%-14s cannot open the adapter\n", transport);
    return;
  }
  PIC_Setup(&port, CBUS_PIN_RESET, CBUS_PIN_PGC, CBUS_PIN_PGD, CBUS_PIN_LED, 0, 0);
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_Identify();
  const QByteArray row = testRow();
  measure(transport, {"ICSP", 1, 0, [&](uint32_t a) { return PIC_WriteRowE(a, row); }}, pins, port, rows);
  PIC_EnterEicsp();
  measure(transport, {"EICSP", 0, 1, [&](uint32_t a) { return PIC_ExecProgRow(a, row); }}, pins, port, rows);
  // One CRCP over the 1,352 rows of a full application ("rows/s": commands).
  measure(transport,
          {"CRCP", 0, 1,
           [](uint32_t) {
             uint16_t crc = 0;
             return PIC_ExecCrc(0x000000, 1352 * 128, crc);
           }},
          pins, port, rows);
  const bool same = chip.memory().read(0x000400 + 2 * 77) == chip.memory().read(0x000800 + 2 * 77);
  std::printf("%-14s rows read back %s\n", transport, same ? "alike" : "DIFFERENT");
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
  runOn("in-process", *local, 50);

  SimAdapter remote;
  SimServer server(remote);
  if (!server.start())
    return 1;
  qputenv("KORVANITE_VIRTUAL_ADAPTERS", server.endpoint().toLatin1());
  for (const bool bitBang : {true, false}) {
    SER_Reset();
    remote.setBitBangServed(bitBang);
    runOn(bitBang ? "tcp BITBANG" : "tcp one-by-one", remote, bitBang ? 20 : 2);
  }
  SER_Reset();
  server.stop();
  return 0;
}
