// The update in each of its modes against the simulated instrument: the
// part ends up holding the image row for row, runs the new version, and
// the simulator saw no protocol or instruction error.
#include "update_fixture.h"

namespace {
enum class TPart { Running, Blank, BlankWithExecutive, JunkInExecutive };

struct TModeCase {
  const char *name;
  TPart part;
  const char *useExecutive;
  const char *mode;
  bool executiveAfter;
  bool timing = false; // wire, latency and the part's flash times modelled
};
void PrintTo(const TModeCase &c, std::ostream *out) { *out << c.name; }

class UpdateModes : public TUpdateFixture, public ::testing::WithParamInterface<TModeCase> {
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

TEST_P(UpdateModes, LeavesTheImageAndTheNewVersionRunning) {
  const TModeCase &c = GetParam();
  prepare(c.part);
  setFlash("UseExecutive", c.useExecutive);
  runtime.setTiming({.enabled = c.timing});
  runtime.clearCounters();
  std::vector<TUpdPhase> phases;
  const auto notePhase = [&phases] {
    if (phases.empty() || phases.back() != UPD().phase)
      phases.push_back(UPD().phase);
  };
  shell.onPump = notePhase;
  shell.onLine = [&](const QString &) { notePhase(); };

  const TUPD_RESULT result = updateFirmware();

  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(result.mode, QString::fromLatin1(c.mode));
  EXPECT_EQ(differenceFromImage(), "");
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.05"));
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
  EXPECT_EQ(chip.diag().errorCount(), 0) << chip.diag().firstError();
  EXPECT_EQ(executiveInstalled(), c.executiveAfter);
  if (c.executiveAfter && c.part != TPart::BlankWithExecutive) {
    EXPECT_EQ(differenceFromExecutive(), "");
  }
  EXPECT_EQ(lastSound(), 17);
  EXPECT_EQ(shell.lines.filter(QStringLiteral("ERROR(")), QStringList());
  // What a front end tells on a stop follows these.
  const TUpdPhase writer = c.part == TPart::Running ? TUpdPhase::LiveBootArea : TUpdPhase::InCircuit;
  EXPECT_EQ(phases, (std::vector<TUpdPhase>{TUpdPhase::Preparing, writer, TUpdPhase::BootLoader,
                                            TUpdPhase::Finishing}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UpdateModes,
    ::testing::Values(TModeCase{"Live", TPart::Running, "1", "LIVE", false},
                      TModeCase{"RecoveryWithExecutive", TPart::BlankWithExecutive, "1", "RECOVERY", true},
                      TModeCase{"PrimeLoadingTheExecutive", TPart::Blank, "1", "PRIME", true},
                      TModeCase{"PrimeWithoutExecutive", TPart::Blank, "0", "PRIME", false},
                      TModeCase{"PrimeOverJunkExecutive", TPart::JunkInExecutive, "1", "PRIME", true},
                      TModeCase{"RecoveryTimed", TPart::BlankWithExecutive, "1", "RECOVERY", true, true},
                      TModeCase{"PrimeLoadingTheExecutiveTimed", TPart::Blank, "1", "PRIME", true, true},
                      TModeCase{"PrimeWithoutExecutiveTimed", TPart::Blank, "0", "PRIME", false, true}),
    [](const ::testing::TestParamInfo<TModeCase> &param) { return std::string(param.param.name); });
} // namespace
