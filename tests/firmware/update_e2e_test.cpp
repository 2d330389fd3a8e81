// The update in each of its modes against the simulated instrument: the
// part ends up holding the image row for row, runs the new version, and
// the simulator saw no protocol or instruction error.
#include "device/frame_codes.h"
#include "device/link_supervisor.h"
#include "firmware/link_hooks.h"
#include "update_fixture.h"

#include <array>

namespace {
enum class TPart { Running, Blank, BlankWithExecutive, JunkInExecutive };

struct TModeCase {
  const char *name;
  TPart part;
  const char *useExecutive;
  const char *mode;
  bool executiveAfter;
  // The memo's line of which rows went which way; none in live mode.
  const char *rowWays;
  TUpdVerified verified;
  bool timing = false; // wire, latency and the part's flash times modelled
};
void PrintTo(const TModeCase &c, std::ostream *out) { *out << c.name; }

class TPartFixture : public TUpdateFixture {
protected:
  void prepare(TPart part) {
    if (part == TPart::Running)
      return;
    blankPart();
    if (part == TPart::BlankWithExecutive)
      chip.executive().install();
    if (part == TPart::JunkInExecutive)
      for (uint32_t a = 0x800000; chip.memory().isExec(a); a += 2)
        chip.memory().poke(a, 0x123456 ^ a);
  }
};

// What the instrument may do where nothing says what it does: a boot
// loader that holds its start window (up to 2 s) for its erase command and
// skips everything else, one that reports the executive's pages among
// those it erased, and write latches that keep the last row's words.
struct TBehaviour {
  const char *name;
  bool onlyErase;
  int windowMs;
  bool latchesKeep;
  bool executivePagesReported;
};
void PrintTo(const TBehaviour &b, std::ostream *out) { *out << b.name; }
constexpr TBehaviour behaviours[] = {{"AnyCommand", false, 1000, false, false},
                                     {"OnlyEraseFor2sExecutivePages", true, 2000, false, true},
                                     {"LatchesKeepExecutivePages", false, 1000, true, true},
                                     {"OnlyEraseLatchesKeep", true, 2000, true, false}};

class UpdateModes : public TPartFixture,
                    public ::testing::WithParamInterface<std::tuple<TModeCase, TBehaviour>> {};

TEST_P(UpdateModes, LeavesTheImageAndTheNewVersionRunning) {
  const auto &[c, behaviour] = GetParam();
  prepare(c.part);
  setFlash("UseExecutive", c.useExecutive);
  runtime.setTiming({.enabled = c.timing});
  runtime.setFaults({.bootWindowMs = behaviour.windowMs,
                     .bootWindowOnlyErase = behaviour.onlyErase,
                     .eraseReportsExecutive = behaviour.executivePagesReported});
  chip.faults().latchesKeep = behaviour.latchesKeep;
  runtime.clearCounters();
  std::vector<TUpdPhase> phases;
  const auto notePhase = [&phases, this] {
    if (phases.empty() || phases.back() != control.progress.phase)
      phases.push_back(control.progress.phase);
  };
  shell.onPump = notePhase;
  // CBUS transfers from the estimate on: what the estimate counted.
  uint64_t transfersAtEstimate = 0;
  shell.onLine = [&](const QString &line) {
    notePhase();
    if (line.startsWith(QStringLiteral("MODE=<")))
      transfersAtEstimate = PIC().transfers;
  };

  const TUPD_RESULT result = update();

  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(result.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(result.verified, c.verified);
  EXPECT_EQ(differenceFromImage(), "");
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
  EXPECT_EQ(executiveInstalled(), c.executiveAfter);
  if (c.executiveAfter && c.part != TPart::BlankWithExecutive) {
    EXPECT_EQ(differenceFromExecutive(), "");
  }
  EXPECT_EQ(lastSound(), SND_UpdateSuccess);
  EXPECT_EQ(shell.lines.filter(QStringLiteral("ERROR(")), QStringList());
  // Frames asked while a boot loader may listen hold no erase command.
  EXPECT_EQ(runtime.strayEraseBytes(), 0);
  // Where the part holds an executive the application's CRC was read.
  EXPECT_EQ(shell.lines.filter(QStringLiteral("CRC 0x000000-")).size(), c.executiveAfter ? 1 : 0);
  // Timed, the clock moves a millisecond per look rather than per transfer,
  // and the polls of a flash cycle repeat many times over.
  if (c.part != TPart::Running && !c.timing) {
    const double made = double(PIC().transfers - transfersAtEstimate);
    EXPECT_NEAR(double(control.progress.workTotal), made, 0.2 * made)
        << "the estimate's count of the in-circuit work";
  }
  // The summary's figures: every row the part took (the simulator counts
  // the service's and the boot loader's, not those written in circuit),
  // and the in-circuit rows read back.
  EXPECT_GE(control.progress.rowsWritten, runtime.rowsWritten());
  EXPECT_EQ(control.progress.rowsWritten > runtime.rowsWritten(), c.part != TPart::Running);
  EXPECT_EQ(control.progress.rowsVerified > 0, c.part != TPart::Running);
  EXPECT_EQ(control.progress.rowsProven > 0, c.verified == TUpdVerified::Full);
  EXPECT_EQ(shell.lines.filter(QStringLiteral("rows ICSP=")),
            c.rowWays ? QStringList{QString::fromLatin1(c.rowWays)} : QStringList());
  // What a front end tells on a stop follows these.
  const TUpdPhase writer = c.part == TPart::Running ? TUpdPhase::LiveBootArea : TUpdPhase::InCircuit;
  EXPECT_EQ(phases, (std::vector<TUpdPhase>{TUpdPhase::Preparing, writer, TUpdPhase::BootLoader,
                                            TUpdPhase::Finishing}));
}

// The reset vector, eight boot loader rows and the nine executive rows
// that hold code.
constexpr const char *recovery = "rows ICSP=<0> EICSP=<9> verify=<EICSP>";
constexpr const char *loading = "rows ICSP=<9> EICSP=<9> verify=<EICSP>";
constexpr const char *icspOnly = "rows ICSP=<9> EICSP=<0> verify=<ICSP>";

constexpr auto full = TUpdVerified::Full;
constexpr auto version = TUpdVerified::Version;

// A running part without an executive gets it along with the application,
// so that the CRC can prove the image; without the executive only the
// running version proves anything.
INSTANTIATE_TEST_SUITE_P(
    Modes, UpdateModes,
    ::testing::Combine(
        ::testing::Values(
            TModeCase{"Live", TPart::Running, "1", "LIVE", true, nullptr, full},
            TModeCase{"LiveWithoutExecutive", TPart::Running, "0", "LIVE", false, nullptr, version},
            TModeCase{"RecoveryWithExecutive", TPart::BlankWithExecutive, "1", "RECOVERY", true, recovery,
                      full},
            TModeCase{"PrimeLoadingTheExecutive", TPart::Blank, "1", "PRIME", true, loading, full},
            TModeCase{"PrimeWithoutExecutive", TPart::Blank, "0", "PRIME", false, icspOnly, version},
            TModeCase{"PrimeOverJunkExecutive", TPart::JunkInExecutive, "1", "PRIME", true, loading, full}),
        ::testing::ValuesIn(behaviours)),
    [](const ::testing::TestParamInfo<std::tuple<TModeCase, TBehaviour>> &param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

// Wire, latency and the part's flash times modelled.
INSTANTIATE_TEST_SUITE_P(
    Timed, UpdateModes,
    ::testing::Combine(
        ::testing::Values(
            TModeCase{"Live", TPart::Running, "1", "LIVE", true, nullptr, full, true},
            TModeCase{"Recovery", TPart::BlankWithExecutive, "1", "RECOVERY", true, recovery, full, true},
            TModeCase{"PrimeLoadingTheExecutive", TPart::Blank, "1", "PRIME", true, loading, full, true},
            TModeCase{"PrimeWithoutExecutive", TPart::Blank, "0", "PRIME", false, icspOnly, version, true}),
        ::testing::Values(behaviours[1])),
    [](const ::testing::TestParamInfo<std::tuple<TModeCase, TBehaviour>> &param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });
} // namespace

namespace {
// One byte changed on the line during the boot loader transfer: the boot
// loader writes it as it arrives, and only the executive's CRC sees it.
struct TCorruptionCase {
  const char *name;
  TPart part;
  bool executiveInRunningPart;
  const char *verifyImage;
  int32_t code; // 0: the run ends OK, the byte unseen
  const char *memo;
};
void PrintTo(const TCorruptionCase &c, std::ostream *out) { *out << c.name; }

class UpdateCorruption : public TPartFixture, public ::testing::WithParamInterface<TCorruptionCase> {};

TEST_P(UpdateCorruption, AByteChangedOnTheLineFailsTheImageCrc) {
  const TCorruptionCase &c = GetParam();
  prepare(c.part);
  if (c.executiveInRunningPart)
    chip.executive().install();
  setFlash("VerifyImage", c.verifyImage);
  runtime.setFaults({.flipDataAt = 2});

  const TUPD_RESULT result = updateFirmware();

  EXPECT_EQ(result.code, c.code) << result.message.toStdString();
  if (c.code != 0) {
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("IMAGE CRC MISMATCH 0x")))
        << result.message.toStdString();
    EXPECT_EQ(lastSound(), SND_UpdateFailure);
  }
  EXPECT_TRUE(memoHas(QString::fromLatin1(c.memo))) << shell.lines.join(u'\n').toStdString();

  runtime.setFaults({});
  const TUPD_RESULT clean = updateFirmware();
  EXPECT_TRUE(clean.ok) << clean.code << " " << clean.message.toStdString();
  EXPECT_EQ(differenceFromImage(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UpdateCorruption,
    ::testing::Values(TCorruptionCase{"Live", TPart::Running, true, "1", UPD_E_IMAGE_CRC,
                                      "FIRMWARE FINISHED"},
                      TCorruptionCase{"Recovery", TPart::BlankWithExecutive, false, "1", UPD_E_IMAGE_CRC,
                                      "MODE=<RECOVERY>"},
                      TCorruptionCase{"PrimeLoadingTheExecutive", TPart::Blank, false, "1", UPD_E_IMAGE_CRC,
                                      "MODE=<PRIME>"},
                      TCorruptionCase{"LiveSendingTheExecutiveAlong", TPart::Running, false, "1",
                                      UPD_E_IMAGE_CRC, "FIRMWARE FINISHED"},
                      TCorruptionCase{"LiveWithCrcOff", TPart::Running, true, "0", 0,
                                      "image not verified by CRC: [Flash] VerifyImage=0"}),
    [](const ::testing::TestParamInfo<TCorruptionCase> &param) { return std::string(param.param.name); });
} // namespace

namespace {
// The window's supervisor ticks while a job waits; none of its frames may
// reach the instrument until the job has ended, least of all a boot loader
// waiting for its commands.
std::string partName(const ::testing::TestParamInfo<TPart> &param) {
  static const std::array<const char *, 4> names{"Live", "Prime", "Recovery", "PrimeOverJunk"};
  return names[size_t(param.param)];
}

class UpdateUnderSupervision : public TPartFixture, public ::testing::WithParamInterface<TPart> {
protected:
  void TearDown() override {
    LINK_ResetForTests();
    TPartFixture::TearDown();
  }
};

TEST_P(UpdateUnderSupervision, TheLinkCheckRestsFromStartToEnd) {
  prepare(GetParam());
  LINK_Initialize(FW_LinkHooks());
  for (int tick = 0; tick < 3; ++tick)
    LINK_Supervise();
  const int checksBefore = adapter->instrument().framesReceived(DEV_LinkCheckCode);
  int checksDuringJob = 0;
  shell.onPump = [&] {
    LINK_Supervise();
    if (UI_Busy())
      checksDuringJob = adapter->instrument().framesReceived(DEV_LinkCheckCode) - checksBefore;
  };

  const TUPD_RESULT result = updateFirmware();

  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(checksDuringJob, 0);
  EXPECT_EQ(runtime.strayEraseBytes(), 0);
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
}

INSTANTIATE_TEST_SUITE_P(Modes, UpdateUnderSupervision,
                         ::testing::Values(TPart::Running, TPart::BlankWithExecutive, TPart::Blank),
                         partName);
} // namespace
