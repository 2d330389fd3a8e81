// The update through the libftdi backend on the emulated FT232R: the live
// update over the serial line, PRIME and RECOVERY over CBUS bit-bang, and a
// cable pulled in the middle, which must end in a failure that names the
// adapter, never a hang, with the adapter found again once it is back.
#include "firmware/update_fixture.h"
#include "usb_adapter.h"

#include "foundation/textfile.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_wire.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/libftdi_backend.h"
#include "test_firmware_image.h"

#include <tuple>

namespace {
class UsbUpdate : public TUpdateFixture {
protected:
  void plugIn() override { USB_PlugIn(usb, adapter); }
  // The emulated FT232R is hardware to the tool: the build's stand-in
  // executive goes into its simulated part only with the settings' leave.
  void SetUp() override {
    TUpdateFixture::SetUp();
    setFlash("AllowTestImages", "1");
  }
  void TearDown() override {
    TUpdateFixture::TearDown();
    usb.reset();
  }
  SimUsbCounters seen() const { return usb->chip->counters(); }
  // [Interface] QueuedCbus, taken when the adapter opens.
  void queueCbus(int window) {
    CFG_WriteValue(QStringLiteral("Interface"), QStringLiteral("QueuedCbus"), QString::number(window));
    SER().serClose();
    ASSERT_TRUE(
        SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1));
  }

  std::unique_ptr<TUsbAdapter> usb;
};

struct TUsbModeCase {
  const char *name;
  bool blank;
  bool executive;
  const char *mode;
  int queuedCbus = 0;
};
void PrintTo(const TUsbModeCase &c, std::ostream *out) { *out << c.name; }

class UsbUpdateModes : public UsbUpdate, public ::testing::WithParamInterface<TUsbModeCase> {};

TEST_P(UsbUpdateModes, LeavesTheImageRunning) {
  const TUsbModeCase &c = GetParam();
  if (c.blank)
    blankPart();
  if (c.executive)
    chip.executive().install();
  if (c.queuedCbus > 0)
    queueCbus(c.queuedCbus);

  const TUPD_RESULT result = updateFirmware();

  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(result.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(differenceFromImage(), "");
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
  EXPECT_EQ(lastSound(), SND_UpdateSuccess);
  // In circuit or not, the boot loader takes the application row by row
  // over bulk OUT.
  EXPECT_GT(runtime.rowsWritten(), 0);
  EXPECT_GE(seen().bulkOut, runtime.rowsWritten());
  // Every mode holds the part in circuit at least once: for the boot area
  // or for the executive's CRC afterwards.
  EXPECT_GT(seen().cbusWrites, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, UsbUpdateModes,
                         ::testing::Values(TUsbModeCase{"Live", false, false, "LIVE"},
                                           TUsbModeCase{"Recovery", true, true, "RECOVERY"},
                                           TUsbModeCase{"LiveQueued", false, false, "LIVE", 8},
                                           TUsbModeCase{"RecoveryQueued", true, true, "RECOVERY", 8}),
                         [](const auto &param) { return std::string(param.param.name); });
// A row written by ICSP pin changes alone is some 60,000 control transfers,
// about 14 s on the emulation, and the stand-in executive has nine: PRIME
// with it runs by hand only (--gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(DISABLED_InCircuit, UsbUpdateModes,
                         ::testing::Values(TUsbModeCase{"Prime", true, false, "PRIME"},
                                           TUsbModeCase{"PrimeQueued", true, false, "PRIME", 8}),
                         [](const auto &param) { return std::string(param.param.name); });

// PRIME on a dead part with an executive of one code row and its ID row:
// both go in by plain ICSP, the rest through the executive once it answers.
TEST_F(UsbUpdate, PrimeWritesTheExecutiveByIcspAndTheRestThroughIt) {
  std::vector<uint8_t> code, tail;
  TESTFW_AppendWord(code, 0x040200);           // GOTO, the executive's first word
  for (uint32_t word : {0x0000DDu, 0x000031u}) // application ID, version
    TESTFW_AppendWord(tail, word);
  std::vector<std::string> records;
  TESTFW_AppendRecords(records, 0x1000000, code);
  TESTFW_AppendRecords(records, 0x1000000 + 2 * 0xFF0, tail);
  records.push_back(TESTFW_Record(0x01, 0, {}));
  QStringList lines;
  for (const std::string &record : records)
    lines << QString::fromStdString(record);
  const QString path = dir.filePath(QStringLiteral("executive.hex"));
  ASSERT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Ansi));
  setFlash("ExecutiveFile", path.toUtf8().constData());
  blankPart();

  const TUPD_RESULT result = updateFirmware();

  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(result.mode, QStringLiteral("PRIME"));
  EXPECT_EQ(differenceFromImage(), "");
  EXPECT_TRUE(executiveInstalled());
  EXPECT_EQ(chip.memory().read(0x800000), 0x040200u);
  EXPECT_TRUE(memoHas(QStringLiteral("rows ICSP=<2> EICSP=<9> verify=<EICSP>")))
      << shell.lines.join('\n').toStdString();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
  EXPECT_EQ(lastSound(), SND_UpdateSuccess);
  EXPECT_GE(seen().bulkOut, runtime.rowsWritten());
}

struct TUnplugCase {
  const char *name;
  bool blank;
  SimUpdateFaults sim;
  int pinWrites; // pulled on this CBUS write; -1 never
  const char *mode;
  int queuedCbus = 0;
};
void PrintTo(const TUnplugCase &c, std::ostream *out) { *out << c.name; }

class UsbUnplug : public UsbUpdate, public ::testing::WithParamInterface<TUnplugCase> {};

TEST_P(UsbUnplug, FailsNamingTheLostAdapterAndFindsItAgain) {
  const TUnplugCase &c = GetParam();
  if (c.blank)
    blankPart();
  runtime.setFaults(c.sim);
  adapter->failAfterPinWrites(c.pinWrites, false);
  if (c.queuedCbus > 0)
    queueCbus(c.queuedCbus);

  const TUPD_RESULT failed = updateFirmware();

  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.code, UPD_E_ADAPTER_LOST) << failed.message.toStdString();
  EXPECT_TRUE(failed.message.contains(QStringLiteral("ADAPTER LOST"))) << failed.message.toStdString();
  EXPECT_EQ(failed.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(lastSound(), SND_UpdateFailure);
  EXPECT_FALSE(usb->testbed.plugged());
  EXPECT_TRUE(FTDI_ListDevices().empty());

  runtime.setFaults({});
  adapter->failAfterPinWrites(-1, false);
  usb->testbed.plug();
  ASSERT_EQ(FTDI_ListDevices().size(), 1u);
  SER().serClose();
  ASSERT_TRUE(
      SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1));
  EXPECT_TRUE(SER().serValid());
}

INSTANTIATE_TEST_SUITE_P(
    Unplugged, UsbUnplug,
    ::testing::Values(TUnplugCase{"DuringTheBootLoaderRows", false, {.unplugAt = 2}, -1, "LIVE"},
                      TUnplugCase{"DuringTheInCircuitWrite", true, {}, 5000, "PRIME"},
                      // pulled in the middle of a window of changes in flight
                      TUnplugCase{"DuringTheInCircuitWriteQueued", true, {}, 5003, "PRIME", 8}),
    [](const auto &param) { return std::string(param.param.name); });
// The vendor requests the chip saw, in order, and the round trips the tool
// waited for, while it identifies the part and reads some words back.
struct TPinRun {
  std::vector<std::tuple<int, int, int>> requests;
  uint64_t roundTrips = 0;
  std::vector<uint32_t> words;
};

TPinRun identifyAndReadBack(SimFt232r &chip) {
  chip.clearLog();
  const uint64_t before = FTDI_LibftdiRoundTrips();
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_EnterIcsp();
  PIC_Identify();
  TPinRun run;
  run.words = PIC_ReadCodeE(0x000000, 16);
  PIC_WriteCBus(0);
  PIC_Flush();
  run.roundTrips = FTDI_LibftdiRoundTrips() - before;
  for (const SimUsbSetup &r : chip.requests())
    run.requests.emplace_back(r.request, r.value, r.index);
  return run;
}

TEST_F(UsbUpdate, QueuedCbusSendsTheSameRequestsInOrderWithFewerRoundTrips) {
  const TPinRun waited = identifyAndReadBack(*usb->chip);
  queueCbus(8);
  const TPinRun queued = identifyAndReadBack(*usb->chip);

  EXPECT_EQ(PIC_ErrorText(), "");
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
  ASSERT_EQ(queued.words.size(), 16u);
  EXPECT_EQ(queued.words, waited.words);
  EXPECT_GT(queued.requests.size(), 5000u);
  EXPECT_TRUE(queued.requests == waited.requests) << "the changes went out in another order";
  EXPECT_LT(queued.roundTrips * 4, waited.roundTrips);
  RecordProperty("round_trips_waited", std::to_string(waited.roundTrips));
  RecordProperty("round_trips_queued", std::to_string(queued.roundTrips));
}

// A transfer the chip refuses ends the run at once with the adapter's
// failure; at most the window already in flight went out after it.
TEST_F(UsbUpdate, QueuedCbusStopsAtTheFirstFailedTransfer) {
  constexpr int window = 8, stallAt = 300;
  queueCbus(window);
  usb->chip->clearLog();
  usb->chip->stallControlAfter(stallAt);

  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_EnterIcsp();
  PIC_Identify();

  EXPECT_EQ(PIC().err.cod, PIC_AdapterFailed) << PIC_ErrorText().toStdString();
  EXPECT_LE(usb->chip->requests().size(), size_t(stallAt + window));
}
} // namespace
