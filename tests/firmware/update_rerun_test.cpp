// Whatever goes wrong in the boot loader's transfer, in every mode: a
// harmless oddity costs nothing, a real failure ends the run, and the next
// plain run leaves exactly the image in the part, running.
#include "update_fixture.h"

namespace {
enum class TMode { Live, Recovery, Prime, PrimeWithoutExecutive };

struct TRerunMode {
  const char *name;
  TMode mode;
  const char *modeText;
};
void PrintTo(const TRerunMode &m, std::ostream *out) { *out << m.name; }

struct TTransferFault {
  const char *name;
  SimUpdateFaults sim;
  // The first run's code in each mode, in the order of TMode; 0: it ends OK.
  std::array<int32_t, 4> code;
};
void PrintTo(const TTransferFault &f, std::ostream *out) { *out << f.name; }

constexpr int32_t timeout = UPD_E_PROGRAM_TIMEOUT;

const TTransferFault faults[] = {
    {"ReplyLost", {.rowHangsAt = 3}, {timeout, timeout, timeout, timeout}},
    {"ReplyCorrupted", {.replyCorruptAt = 3}, {timeout, timeout, timeout, timeout}},
    {"ReplyRepeated", {.replyRepeatedAt = 3}, {0, 0, 0, 0}},
    {"MoreErasesThanPages", {.eraseMessages = 180}, {0, 0, 0, 0}},
    {"LeavesEarly",
     {.leavesAfter = 3},
     {UPD_E_OUT_OF_STEP, UPD_E_OUT_OF_STEP, UPD_E_OUT_OF_STEP, UPD_E_OUT_OF_STEP}},
    {"FallsSilent", {.silentFrom = 3}, {timeout, timeout, timeout, timeout}},
    // The last row's answer lost: the executive's CRC settles it; without
    // one nothing can.
    {"LastReplyLost", {.rowZeroHangs = true}, {0, 0, 0, timeout}},
};

class UpdateRerun : public TUpdateFixture,
                    public ::testing::WithParamInterface<std::tuple<TTransferFault, TRerunMode>> {
protected:
  void prepare(TMode mode) {
    if (mode == TMode::Live)
      return;
    blankPart();
    if (mode == TMode::Recovery)
      chip.executive().install();
    setFlash("UseExecutive", mode == TMode::PrimeWithoutExecutive ? "0" : "1");
  }
};

TEST_P(UpdateRerun, APlainRerunCompletesTheInstrument) {
  const auto &[fault, mode] = GetParam();
  prepare(mode.mode);
  runtime.setFaults(fault.sim);
  const int32_t code = fault.code[size_t(mode.mode)];

  const TUPD_RESULT first = update();

  EXPECT_EQ(first.code, code) << first.message.toStdString() << "\n" << shell.lines.join(u'\n').toStdString();
  EXPECT_EQ(first.mode, QString::fromLatin1(mode.modeText));
  if (code != 0) {
    EXPECT_EQ(lastSound(), SND_UpdateFailure);
    // The boot loader waits over what it holds: nothing started the half
    // that was written.
    if (code != UPD_E_OUT_OF_STEP) {
      EXPECT_EQ(runtime.state(), SimFlashRuntime::State::BootLoader);
      EXPECT_TRUE(
          memoHas(QStringLiteral("the application is incomplete; run the update again to complete it")));
    }
  } else {
    EXPECT_EQ(differenceFromImage(), "");
    EXPECT_EQ(
        memoHas(QStringLiteral("FLUSHY PROGRAM TIMEOUT cost nothing: the part holds the image and runs it")),
        fault.sim.rowZeroHangs);
  }

  runtime.setFaults({});
  shell.lines.clear();
  const TUPD_RESULT again = update();
  EXPECT_TRUE(again.ok) << again.code << " " << again.message.toStdString() << "\n"
                        << shell.lines.join(u'\n').toStdString();
  EXPECT_EQ(differenceFromImage(), "");
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateRerun,
    ::testing::Combine(::testing::ValuesIn(faults),
                       ::testing::Values(TRerunMode{"Live", TMode::Live, "LIVE"},
                                         TRerunMode{"Recovery", TMode::Recovery, "RECOVERY"},
                                         TRerunMode{"Prime", TMode::Prime, "PRIME"},
                                         TRerunMode{"PrimeWithoutExecutive", TMode::PrimeWithoutExecutive,
                                                    "PRIME"})),
    [](const ::testing::TestParamInfo<std::tuple<TTransferFault, TRerunMode>> &param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });
} // namespace

namespace {
struct TStopCase {
  const char *name;
  TMode mode;
  const char *lineBeforeStop; // the memo line on which the stop is asked
  int bootAreaRows = 0;       // rows the running firmware wrote first
};
void PrintTo(const TStopCase &c, std::ostream *out) { *out << c.name; }

class UpdateStopBeforeErase : public TUpdateFixture, public ::testing::WithParamInterface<TStopCase> {};

// The part runs its old application in each case; the running firmware
// offers no flash service where the run goes in circuit.
TEST_P(UpdateStopBeforeErase, LeavesTheOldApplicationRunning) {
  const TStopCase &c = GetParam();
  if (c.mode == TMode::Recovery) {
    chip.executive().install();
    runtime.setFaults({.capaZero = true});
  } else if (c.mode == TMode::PrimeWithoutExecutive) {
    runtime.setFaults({.serviceSilent = true});
    setFlash("UseExecutive", "0");
  }
  shell.onLine = [this, &c](const QString &line) {
    if (line.startsWith(QString::fromLatin1(c.lineBeforeStop)))
      control.stopAsked = true;
  };

  const TUPD_RESULT result = update();

  EXPECT_EQ(result.code, UPD_E_STOPPED) << result.message.toStdString();
  EXPECT_EQ(control.progress.erased, c.bootAreaRows > 0 ? TUpdErased::BootArea : TUpdErased::Nothing);
  EXPECT_EQ(runtime.rowsWritten(), c.bootAreaRows);
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.04"));
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
  EXPECT_EQ(lastSound(), SND_UpdateFailure);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, UpdateStopBeforeErase,
    ::testing::Values(TStopCase{"LiveWhilePlanning", TMode::Live, "UPGRADE "},
                      TStopCase{"LiveAtItsMode", TMode::Live, "MODE=<LIVE>"},
                      // The boot area is new; the boot loader is sent no erase.
                      TStopCase{"LiveAtTheBootLoadersStart", TMode::Live, "flushyStartMsg=<", 8},
                      TStopCase{"RecoveryWhilePlanning", TMode::Recovery, "UPGRADE "},
                      TStopCase{"RecoveryWhileThePartIsIdentified", TMode::Recovery, "cpu=<"},
                      TStopCase{"RecoveryAtItsMode", TMode::Recovery, "MODE=<RECOVERY>"},
                      TStopCase{"PrimeWhilePlanning", TMode::PrimeWithoutExecutive, "UPGRADE "},
                      TStopCase{"PrimeWhileThePartIsIdentified", TMode::PrimeWithoutExecutive, "cpu=<"},
                      TStopCase{"PrimeAtItsMode", TMode::PrimeWithoutExecutive, "MODE=<PRIME>"}),
    [](const ::testing::TestParamInfo<TStopCase> &param) { return std::string(param.param.name); });
} // namespace

namespace {
class UpdateThroughAWaitingBootLoader : public TUpdateFixture {};

// The adapter's pins do not reach the part: nothing but the boot loader
// that a failed transfer left waiting can complete the instrument, and a
// plain re-run finds it there.
TEST_F(UpdateThroughAWaitingBootLoader, APlainRerunCompletesTheApplication) {
  runtime.setFaults({.rowHangsAt = 3, .pinsUnwired = true});
  const TUPD_RESULT failed = update();
  ASSERT_EQ(failed.code, UPD_E_PROGRAM_TIMEOUT) << failed.message.toStdString();
  ASSERT_EQ(runtime.state(), SimFlashRuntime::State::BootLoader);

  runtime.setFaults({.pinsUnwired = true});
  shell.lines.clear();
  const TUPD_RESULT again = update();
  EXPECT_TRUE(again.ok) << again.code << " " << again.message.toStdString() << "\n"
                        << shell.lines.join(u'\n').toStdString();
  EXPECT_EQ(again.mode, QStringLiteral("RESUME"));
  EXPECT_EQ(again.verified, TUpdVerified::Version);
  EXPECT_EQ(differenceFromImage(), "");
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
  EXPECT_EQ(runtime.strayEraseBytes(), 0);
}

} // namespace

namespace {
class UpdateProvenThenSilent : public TUpdateFixture {};

// What was proven stands whatever fails after it: the CRC and the
// configuration matched, then the application stays silent.
TEST_F(UpdateProvenThenSilent, SaysTheImageWasProvenInFull) {
  shell.onLine = [this](const QString &line) {
    if (line == QStringLiteral("configuration bytes read back, as the image's"))
      adapter->instrument().setFaults({.silence = true});
  };
  const TUPD_RESULT result = update();
  EXPECT_EQ(result.code, UPD_E_NO_APPLICATION) << result.message.toStdString();
  EXPECT_EQ(result.verified, TUpdVerified::Full);
  EXPECT_EQ(differenceFromImage(), "");
}
} // namespace
