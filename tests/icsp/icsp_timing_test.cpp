// The engine against a part whose flash operations take the part's time:
// WR stays set until an operation is done, memory being written reads as
// anything, and the executive answers only once its operation is over.
#include "icsp/pic_operations.h"
#include "icsp_fixture.h"
#include "pic24/pic24_target.h"

#include <functional>

namespace {
class TIcspTimedTest : public TIcspFixture {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
    // The part's clock moves 1 ms at every look of the tool's.
    SYS_SetTickSource([clock = clock] {
      clock->advance(1);
      return uint32_t(clock->nowMs());
    });
  }
  void start(const Pic24Part &part, bool executive = false) {
    chip = std::make_unique<Pic24Target>(part);
    chip->setClock(clock);
    if (executive)
      chip->executive().install();
    connect(chip.get());
    PIC_Identify();
    ASSERT_EQ(PIC_ErrorText(), QString());
  }
  void expectModelClean() { EXPECT_EQ(chip->diag().errorCount(), 0) << chip->diag().firstError(); }

  std::shared_ptr<SimClock> clock = SimClock::manual(1000);
  std::unique_ptr<Pic24Target> chip;
};

// A configuration write longer than the test clock's step: the reading
// taken before the part started it must not end the wait, or the next
// register is written while the part is still busy with this one.
TEST_F(TIcspTimedTest, ConfigurationWritesWaitUntilThePartHasFinished) {
  Pic24Part slow = PIC24_EP512GP806();
  slow.nvmTimes.wordProgram = 3000;
  start(slow);
  const QByteArray values = QByteArray::fromHex("1011121314151617");
  EXPECT_TRUE(PIC_WriteConfig(PIC().curChip.confAddr, values)) << PIC_ErrorText().toStdString();
  EXPECT_FALSE(chip->nvmBusy());
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(chip->memory().config(uint32_t(i)), uint8_t(values[i])) << "register " << i;
  expectModelClean();
}

TEST_F(TIcspTimedTest, EveryOperationEndsWithThePartIdle) {
  struct Row {
    const char *name;
    std::function<bool()> run;
    int64_t atLeastMs; // the operation's time, which the engine must have waited
  };
  const Row rows[] = {
      {"BulkErase", [] { return PIC_BulkErase(); }, 400},
      {"PageErase", [] { return PIC_ErasePage(0x000800); }, 26},
      {"RowWrite", [] { return PIC_WriteRow(0x000400, QByteArray(384, '\x5A')); }, 1},
      {"ConfigWrite", [] { return PIC_WriteConfig(0xF80004, QByteArray(1, '\x03')); }, 0},
  };
  start(PIC24_EP512GP806());
  for (const Row &r : rows) {
    const int64_t t0 = clock->nowMs();
    EXPECT_TRUE(r.run()) << r.name << ": " << PIC_ErrorText().toStdString();
    EXPECT_FALSE(chip->nvmBusy()) << r.name;
    EXPECT_GE(clock->nowMs() - t0, r.atLeastMs) << r.name;
  }
  EXPECT_EQ(PIC_ReadCode(0x000400, 2), (std::vector<uint32_t>{0x5A5A5A, 0x5A5A5A}));
  EXPECT_EQ(chip->memory().config(0), 0x03);
  expectModelClean();
}

TEST_F(TIcspTimedTest, ExecutiveAnswersOnceItsOperationIsDone) {
  start(PIC24_EP512GP806(), true);
  PIC_EnterEicsp();
  int64_t t0 = clock->nowMs();
  EXPECT_TRUE(PIC_ExecBulkErase());
  EXPECT_GE(clock->nowMs() - t0, 400);
  EXPECT_TRUE(PIC_ExecProgRow(0x000400, QByteArray(384, '\x11')));
  EXPECT_TRUE(PIC_ExecProgConfig(0xF80004, 0x03));
  EXPECT_FALSE(chip->nvmBusy());
  EXPECT_EQ(PIC_ExecReadCode(0x000400, 2), (std::vector<uint32_t>{0x111111, 0x111111}));
  EXPECT_EQ(PIC_ErrorText(), QString());
  expectModelClean();
}
} // namespace
