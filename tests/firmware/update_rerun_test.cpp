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
    EXPECT_EQ(lastSound(), 30);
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
