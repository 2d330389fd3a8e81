// What the update meets going wrong: every case ends with a failed result,
// its code, the failure sound and within a bounded time, and a clean run
// afterwards brings the instrument back to exactly the image.
#include "test_firmware_image.h"
#include "update_fixture.h"

namespace {
struct TFaultCase {
  const char *name;
  SimUpdateFaults sim;
  Pic24Faults pic;
  bool deadPart; // flash erased: the firmware never answers
  int32_t code;
  const char *mode;
  // Without read-back and version check only the protocol handling can
  // keep the result honest.
  bool verifyOff = false;
  const char *messageStart = "";
};
void PrintTo(const TFaultCase &c, std::ostream *out) { *out << c.name; }

class UpdateFaults : public TUpdateFixture, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(UpdateFaults, FailsInBoundedTimeAndACleanRunRecovers) {
  const TFaultCase &c = GetParam();
  if (c.deadPart)
    blankPart();
  runtime.setFaults(c.sim);
  chip.faults() = c.pic;
  setFlash("Verify", c.verifyOff ? "0" : "1");
  const int64_t start = clock->nowMs();

  const TUPD_RESULT failed = updateFirmware();

  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.code, c.code) << failed.message.toStdString();
  EXPECT_TRUE(failed.message.startsWith(QString::fromLatin1(c.messageStart))) << failed.message.toStdString();
  EXPECT_EQ(failed.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(lastSound(), SND_UpdateFailure);
  EXPECT_TRUE(memoHas(QStringLiteral("RESULT ERROR (E%1)=<%2>").arg(c.code).arg(failed.message)) ||
              memoHas(QStringLiteral("result:FAIL")));
  EXPECT_FALSE(memoHas(QStringLiteral("RESULT SUCCESS")) || memoHas(QStringLiteral("result:OK")));
  EXPECT_LT(clock->nowMs() - start, 60000);

  runtime.setFaults({});
  chip.faults() = {};
  setFlash("Verify", "1");
  adapter->setUnplugged(false);
  if (!SER().serValid()) {
    SER().serClose();
    ASSERT_TRUE(
        SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1));
  }
  const TUPD_RESULT clean = updateFirmware();
  EXPECT_TRUE(clean.ok) << clean.code << " " << clean.message.toStdString();
  EXPECT_EQ(differenceFromImage(), "");
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
}

TFaultCase live(const char *name, SimUpdateFaults sim, int32_t code) {
  return {name, sim, {}, false, code, "LIVE"};
}
TFaultCase prime(const char *name, Pic24Faults pic, int32_t code, const char *messageStart = "") {
  return {name, {}, pic, true, code, "PRIME", false, messageStart};
}
TFaultCase protocol(const char *name, SimUpdateFaults sim, int32_t code) {
  return {name, sim, {}, false, code, "LIVE", true};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateFaults,
    ::testing::Values(
        live("ServiceEraseFails", {.eraseFails = true}, UPD_E_SERVICE_ERASE),
        live("ServiceWriteFails", {.writeFails = true}, UPD_E_SERVICE_WRITE),
        live("ServiceNeverFinishes", {.serviceHangs = true}, UPD_E_SERVICE_ERASE),
        live("OldBootLoader", {.bootLoaderVersion = 0x0416}, UPD_E_START),
        live("BootLoaderEraseNeverFinishes", {.bootEraseHangs = true}, UPD_E_ERASE_TIMEOUT),
        live("BootLoaderRowNeverFinishes", {.rowHangsAt = 3}, UPD_E_PROGRAM_TIMEOUT),
        live("ByteDroppedInARow", {.dropByteAt = 2}, UPD_E_PROGRAM_TIMEOUT),
        live("ByteCorruptedInARow", {.corruptAt = 2}, UPD_E_PROGRAM_TIMEOUT),
        live("UnpluggedDuringTheRows", {.unplugAt = 2}, UPD_E_ADAPTER_LOST),
        protocol("GeometryLostBeforeTheUpdate", {.geometryLost = true}, UPD_E_GEOMETRY),
        protocol("BootLoaderLeavesAfterThreeRows", {.leavesAfter = 3}, UPD_E_OUT_OF_STEP),
        protocol("RowAnsweredWithAnotherRow", {.wrongRowAt = 3}, UPD_E_ROW_MISMATCH),
        protocol("ConfigurationBytesMiscounted", {.wrongFuseCount = true}, UPD_E_CONFIG_MISMATCH),
        prime("PoweredOffPart", {.silent = true}, 101),
        // Plain ICSP erases a part without its executive, and says so.
        prime("IcspFlashFails", {.writeError = true}, UPD_E_BULK_ERASE, "ICSP BULK ERASE: "),
        prime("IcspFlashNeverFinishes", {.writeHangs = true}, UPD_E_BULK_ERASE, "ICSP BULK ERASE: "),
        // The switch from plain ICSP to the executive it just wrote.
        prime("WrittenExecutiveDoesNotAnswer", {.executiveSilent = true}, UPD_E_EXECUTIVE),
        prime("WrittenExecutiveAnswersAnotherVersion", {.executiveVersion = 0x32}, UPD_E_EXECUTIVE)),
    [](const ::testing::TestParamInfo<TFaultCase> &param) { return std::string(param.param.name); });
} // namespace

namespace {
class UpdateChecks : public TUpdateFixture {
protected:
  void progressStopsAt(int position) {
    shell.onProgress = [position, this](int, int at) {
      if (at >= position)
        control.stopAsked = true;
    };
  }
};

TEST_F(UpdateChecks, ARunningVersionOtherThanTheImageFailsUnlessVerifyIsOff) {
  runtime.setFaults({.staleIdentity = true});
  const TUPD_RESULT checked = updateFirmware();
  EXPECT_EQ(checked.code, UPD_E_VERSION);
  EXPECT_EQ(checked.message, QStringLiteral("VERSION MISMATCH running=<G01.04> image=<G01.05>"));
  EXPECT_EQ(lastSound(), SND_UpdateFailure);

  setFlash("Verify", "0");
  const TUPD_RESULT unchecked = updateFirmware();
  EXPECT_TRUE(unchecked.ok) << unchecked.message.toStdString();
  EXPECT_EQ(differenceFromImage(), "");
}

TEST_F(UpdateChecks, AFailedServiceWriteLeavesTheOldFirmwareRunningAndALiveRetryWorks) {
  runtime.setFaults({.writeFails = true});
  const TUPD_RESULT result = updateFirmware();
  EXPECT_EQ(result.code, UPD_E_SERVICE_WRITE);
  EXPECT_EQ(result.message, QStringLiteral("FLUSH WRITE ROW FAILED 0x000800"));
  EXPECT_FALSE(memoHas(QStringLiteral("flushyStartMsg=<410417>")));
  // Written again at once while the application runs, then the truth.
  EXPECT_TRUE(memoHas(QStringLiteral("FLUSH WRITE ROW FAILED 0x000800: the boot loader area is incomplete, "
                                     "written again (2 of 3)")));
  EXPECT_TRUE(memoHas(QStringLiteral("the boot loader area is incomplete: do not switch the instrument off; "
                                     "its old firmware still runs, run the update again now")));
  // No reset pulse into the half-written boot area.
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(runtime.bootStarts(), 0);

  runtime.setFaults({});
  const TUPD_RESULT retry = updateFirmware();
  EXPECT_TRUE(retry.ok) << retry.code << " " << retry.message.toStdString();
  EXPECT_EQ(retry.mode, QStringLiteral("LIVE"));
  EXPECT_EQ(differenceFromImage(), "");
}

TEST_F(UpdateChecks, AFailedInCircuitRunLeavesNothingThatDecidesTheNextRun) {
  blankPart();
  chip.faults() = {.silent = true};
  const TUPD_RESULT failed = updateFirmware();
  EXPECT_EQ(failed.code, 101) << failed.message.toStdString();

  chip.faults() = {};
  ASSERT_TRUE(runtime.loadImage(FW_TestImage("G01.04")));
  shell.lines.clear();
  const TUPD_RESULT good = updateFirmware();
  EXPECT_TRUE(good.ok) << good.code << " " << good.message.toStdString();
  EXPECT_EQ(good.mode, QStringLiteral("LIVE"));
  EXPECT_TRUE(memoHas(QStringLiteral("RESULT SUCCESS")));
  EXPECT_EQ(lastSound(), SND_UpdateSuccess);
}

TEST_F(UpdateChecks, AStopDuringTheInCircuitRowsWritesNoConfiguration) {
  blankPart();
  setFlash("UseExecutive", "0");
  progressStopsAt(3);
  const TUPD_RESULT result = update();
  EXPECT_EQ(result.code, UPD_E_STOPPED);
  for (uint32_t k = 0; k < 8; ++k)
    EXPECT_EQ(chip.memory().config(k), 0xFF) << "configuration byte " << k;
}

TEST_F(UpdateChecks, DataThePartCannotHoldIsRefusedWithItsAddress) {
  for (const uint32_t programAddress : {0x55800u, 0x100000u}) {
    QStringList lines = FW_TestImage("G01.05");
    std::vector<std::string> extra;
    TESTFW_AppendRecords(extra, 2 * programAddress, {0x12, 0x34, 0x56, 0x00});
    for (const std::string &record : extra)
      lines.insert(lines.size() - 1, QString::fromStdString(record));
    select(lines);
    const TUPD_RESULT result = updateFirmware();
    EXPECT_EQ(result.code, UPD_E_OUTSIDE);
    EXPECT_EQ(result.message, QStringLiteral("DATA OUTSIDE PROGRAM MEMORY 0x") + PIC_Hex(programAddress, 6));
    EXPECT_EQ(runtime.bootStarts(), 0);
    EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.04"));
  }
}

TEST_F(UpdateChecks, APartOtherThanTheFirmwaresIsNeverErased) {
  blankPart();
  const uint32_t before = chip.memory().read(0x1000);
  chip.memory().poke(0x1000, 0x123456);
  chip.answerDeviceId(0x067F); // a PIC24HJ128GP504
  const TUPD_RESULT result = updateFirmware();
  EXPECT_EQ(result.code, UPD_E_WRONG_PART) << result.message.toStdString();
  EXPECT_TRUE(result.message.startsWith(QStringLiteral("WRONG PART PIC24HJ128GP504")))
      << result.message.toStdString();
  EXPECT_EQ(chip.memory().read(0x1000), 0x123456u);
  chip.memory().poke(0x1000, before);
}

// Asked before the first erase, a stop erases nothing; asked while the
// service writes the boot area, it waits for the whole area and sends the
// boot loader no erase. Either way the old application runs.
TEST_F(UpdateChecks, AStopInALiveRunLeavesTheOldApplicationRunning) {
  struct TCase {
    const char *name;
    int serviceRowsBeforeStop; // -1: at the run's mode line
    int bootAreaRows;
  };
  for (const TCase c : {TCase{"BeforeTheFirstErase", -1, 0}, TCase{"DuringTheBootArea", 2, 8}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(runtime.loadImage(FW_TestImage("G01.04")));
    runtime.clearCounters();
    control.stopAsked = false;
    shell.onLine = [this, c](const QString &line) {
      if (c.serviceRowsBeforeStop < 0 && line == QStringLiteral("MODE=<LIVE>"))
        control.stopAsked = true;
    };
    shell.onPump = [this, c] {
      if (c.serviceRowsBeforeStop >= 0 && runtime.rowsWritten() >= c.serviceRowsBeforeStop)
        control.stopAsked = true;
    };
    const TUPD_RESULT result = update();
    EXPECT_EQ(result.code, UPD_E_STOPPED);
    EXPECT_EQ(runtime.rowsWritten(), c.bootAreaRows);
    EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application) << shell.lines.join(u'\n').toStdString();
    EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.04"));
    EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
    EXPECT_FALSE(memoHas(QStringLiteral("the application is incomplete")));
    shell.lines.clear();
  }
  shell.onPump = nullptr;
}

TEST_F(UpdateChecks, AStopDuringTheRowsEndsAfterTheRowInHandAndFails) {
  progressStopsAt(175);
  const TUPD_RESULT result = update();
  EXPECT_EQ(result.code, UPD_E_STOPPED);
  EXPECT_EQ(lastSound(), SND_UpdateFailure);
  EXPECT_TRUE(memoHas(QStringLiteral("RESULT ERROR (E714)=<STOPPED BY USER>")));
  // The boot loader is intact and waits for the next run.
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::BootLoader);
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
}
} // namespace

namespace {
struct TReadBackCase {
  const char *name;
  bool executivePresent;
  const char *mode;
  const char *useExecutive = "1"; // "0": table reads, no executive at all
};

class UpdateReadBack : public TUpdateFixture, public ::testing::WithParamInterface<TReadBackCase> {};

// A boot loader word that reads right after its row is written, and is
// disturbed by the reset vector row written after it.
constexpr uint32_t disturbedWord = 0x000806;

TEST_P(UpdateReadBack, AWordThatChangedAfterItsRowFailsTheRunUnlessVerifyIsOff) {
  const TReadBackCase &c = GetParam();
  setFlash("UseExecutive", c.useExecutive);
  blankPart();
  if (c.executivePresent)
    chip.executive().install();
  chip.faults().disturbedWord = disturbedWord;

  const TUPD_RESULT checked = updateFirmware();

  EXPECT_EQ(checked.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(checked.code, UPD_E_VERIFY) << checked.message.toStdString();
  const uint32_t read = chip.memory().read(disturbedWord);
  EXPECT_EQ(checked.message.toStdString(), QStringLiteral("VERIFY FAILED 0x000806 wrote=0x%1 read=0x%2")
                                               .arg(PIC_Hex(read ^ 0x10, 6), PIC_Hex(read, 6))
                                               .toStdString());
  EXPECT_EQ(lastSound(), SND_UpdateFailure);
  EXPECT_TRUE(memoHas(QStringLiteral("result:FAIL")));
  // The boot loader never took over: nothing beyond the boot area was
  // written, and the part does not start that boot area. No configuration
  // bytes went in.
  EXPECT_EQ(runtime.rowsWritten(), 0);
  EXPECT_EQ(chip.memory().read(0), 0xFFFFFFu);
  EXPECT_EQ(chip.memory().read(2), 0xFFFFFFu);
  for (uint32_t k = 0; k < 8; ++k)
    EXPECT_EQ(chip.memory().config(k), 0xFF) << "configuration byte " << k;

  setFlash("Verify", "0");
  blankPart();
  if (c.executivePresent)
    chip.executive().install();
  shell.sounds.clear();
  const TUPD_RESULT unchecked = updateFirmware();
  EXPECT_NE(unchecked.code, UPD_E_VERIFY) << unchecked.message.toStdString();
  EXPECT_GT(runtime.rowsWritten(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, UpdateReadBack,
                         ::testing::Values(TReadBackCase{"Prime", false, "PRIME"},
                                           TReadBackCase{"PrimeWithoutExecutive", false, "PRIME", "0"},
                                           TReadBackCase{"Recovery", true, "RECOVERY"}),
                         [](const ::testing::TestParamInfo<TReadBackCase> &param) {
                           return std::string(param.param.name);
                         });
} // namespace
