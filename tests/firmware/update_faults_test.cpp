// What the update meets going wrong: every case ends with a failed result,
// its code, the failure sound and within a bounded time, and a clean run
// afterwards brings the instrument back to exactly the image.
#include "update_fixture.h"

namespace {
struct TFaultCase {
  const char *name;
  SimUpdateFaults sim;
  Pic24Faults pic;
  bool deadPart; // flash erased: the firmware never answers
  int32_t code;
  const char *mode;
};
void PrintTo(const TFaultCase &c, std::ostream *out) { *out << c.name; }

class UpdateFaults : public TUpdateFixture, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(UpdateFaults, FailsInBoundedTimeAndACleanRunRecovers) {
  const TFaultCase &c = GetParam();
  if (c.deadPart)
    blankPart();
  runtime.setFaults(c.sim);
  chip.faults() = c.pic;
  const int64_t start = clock->nowMs();

  const TUPD_RESULT failed = updateFirmware();

  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.code, c.code) << failed.message.toStdString();
  EXPECT_EQ(failed.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(lastSound(), 30);
  EXPECT_TRUE(memoHas(QStringLiteral("RESULT ERROR (E%1)=<%2>").arg(c.code).arg(failed.message)) ||
              memoHas(QStringLiteral("result:FAIL")));
  EXPECT_FALSE(memoHas(QStringLiteral("RESULT SUCCESS")) || memoHas(QStringLiteral("result:OK")));
  EXPECT_LT(clock->nowMs() - start, 60000);

  runtime.setFaults({});
  chip.faults() = {};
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
TFaultCase prime(const char *name, Pic24Faults pic, int32_t code) {
  return {name, {}, pic, true, code, "PRIME"};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateFaults,
    ::testing::Values(live("ServiceEraseFails", {.eraseFails = true}, UPD_E_SERVICE_ERASE),
                      live("ServiceWriteFails", {.writeFails = true}, UPD_E_SERVICE_WRITE),
                      live("ServiceNeverFinishes", {.serviceHangs = true}, UPD_E_SERVICE_ERASE),
                      live("OldBootLoader", {.bootLoaderVersion = 0x0416}, UPD_E_START),
                      live("BootLoaderEraseNeverFinishes", {.bootEraseHangs = true}, UPD_E_ERASE_TIMEOUT),
                      live("BootLoaderRowNeverFinishes", {.rowHangsAt = 3}, UPD_E_PROGRAM_TIMEOUT),
                      live("ByteDroppedInARow", {.dropByteAt = 2}, UPD_E_PROGRAM_TIMEOUT),
                      live("ByteCorruptedInARow", {.corruptAt = 2}, UPD_E_PROGRAM_TIMEOUT),
                      live("UnpluggedDuringTheRows", {.unplugAt = 2}, UPD_E_ADAPTER_LOST),
                      prime("PoweredOffPart", {.silent = true}, 101),
                      prime("IcspFlashFails", {.writeError = true}, UPD_E_BULK_ERASE),
                      prime("IcspFlashNeverFinishes", {.writeHangs = true}, UPD_E_BULK_ERASE)),
    [](const ::testing::TestParamInfo<TFaultCase> &param) { return std::string(param.param.name); });
} // namespace

namespace {
class UpdateChecks : public TUpdateFixture {
protected:
  void progressStopsAt(int position) {
    shell.onProgress = [position](int, int at) {
      if (at >= position)
        UPD_RequestStop();
    };
  }
};

TEST_F(UpdateChecks, ARunningVersionOtherThanTheImageFailsUnlessVerifyIsOff) {
  runtime.setFaults({.staleIdentity = true});
  const TUPD_RESULT checked = updateFirmware();
  EXPECT_EQ(checked.code, UPD_E_VERSION);
  EXPECT_EQ(checked.message, QStringLiteral("VERSION MISMATCH running=<G01.04> image=<G01.05>"));
  EXPECT_EQ(lastSound(), 30);

  setFlash("Verify", "0");
  const TUPD_RESULT unchecked = updateFirmware();
  EXPECT_TRUE(unchecked.ok) << unchecked.message.toStdString();
  EXPECT_EQ(differenceFromImage(), "");
}

TEST_F(UpdateChecks, AFailedServiceWriteNeverStartsTheBootLoaderAndSaysHowToRecover) {
  runtime.setFaults({.writeFails = true});
  const TUPD_RESULT result = updateFirmware();
  EXPECT_EQ(result.code, UPD_E_SERVICE_WRITE);
  EXPECT_EQ(result.message, QStringLiteral("FLUSH WRITE ROW FAILED 0x000800"));
  EXPECT_FALSE(memoHas(QStringLiteral("flushyStartMsg=<410417>")));
  EXPECT_TRUE(memoHas(
      QStringLiteral("boot loader area incomplete: the next run recovers the instrument in circuit")));
  // The reset pulse after the error finds no boot loader to start.
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Dead);
}

TEST_F(UpdateChecks, AStopWhileTheServiceRewritesTheBootAreaWaitsForTheBootLoader) {
  shell.onLine = [](const QString &line) {
    if (line == QStringLiteral("MODE=<LIVE>"))
      UPD_RequestStop();
  };
  const TUPD_RESULT result = updateFirmware();
  EXPECT_EQ(result.code, UPD_E_STOPPED);
  EXPECT_TRUE(memoHas(QStringLiteral("flushyStartMsg=<410417>")));
  EXPECT_FALSE(memoHas(
      QStringLiteral("boot loader area incomplete: the next run recovers the instrument in circuit")));
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::BootLoader);
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
}

TEST_F(UpdateChecks, AStopDuringTheRowsEndsAfterTheRowInHandAndFails) {
  progressStopsAt(175);
  const TUPD_RESULT result = updateFirmware();
  EXPECT_EQ(result.code, UPD_E_STOPPED);
  EXPECT_EQ(lastSound(), 30);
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
};

class UpdateReadBack : public TUpdateFixture, public ::testing::WithParamInterface<TReadBackCase> {};

// A boot loader word that reads right after its row is written, and is
// disturbed by the reset vector row written after it.
constexpr uint32_t disturbedWord = 0x000806;

TEST_P(UpdateReadBack, AWordThatChangedAfterItsRowFailsTheRunUnlessVerifyIsOff) {
  const TReadBackCase &c = GetParam();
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
  EXPECT_EQ(lastSound(), 30);
  EXPECT_TRUE(memoHas(QStringLiteral("result:FAIL")));
  // The boot loader never took over: nothing beyond the boot area was written.
  EXPECT_EQ(runtime.rowsWritten(), 0);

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
                                           TReadBackCase{"Recovery", true, "RECOVERY"}),
                         [](const ::testing::TestParamInfo<TReadBackCase> &param) {
                           return std::string(param.param.name);
                         });
} // namespace
