// The wire layer on recorded pins: bit order and clocking of the command
// forms, PGD hand-over, the executive packet and its answer checks.
#include "icsp/pic_operations.h"
#include "icsp_fixture.h"
#include "pin_recorder.h"

namespace {

class TIcspWireTest : public TIcspFixture {
protected:
  void SetUp() override {
    TIcspFixture::SetUp();
    connect(&pins);
    pins.writes.clear();
    pins.sent.clear();
  }
  TPinRecorder pins;
};

// Two pin writes per clock: the data bit rides on the write that lowers the
// clock before, so no write changes nothing.
TEST_F(TIcspWireTest, SixSendsControlCodeThenInstructionLeastSignificantBitFirst) {
  PIC_Six(0x040200);
  ASSERT_TRUE(PIC_Flush());
  const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                     0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(pins.sent, expected);
  EXPECT_EQ(pins.writes.size(), 2 * expected.size());
  for (size_t i = 0; i < pins.writes.size(); ++i)
    EXPECT_EQ(bool(pins.writes[i].levels & 0x2), i % 2 == 0) << "write " << i;
}

TEST_F(TIcspWireTest, QueuedWritesLeaveOnlyAtAReadOrFlush) {
  PIC_Nop(1);
  EXPECT_TRUE(pins.writes.empty());
  ASSERT_TRUE(PIC_Flush());
  EXPECT_EQ(pins.writes.size(), 56u);
}

TEST_F(TIcspWireTest, LedPinIsTouchedOnlyWhenAssigned) {
  struct Row {
    int led;
    bool ledDriven;
  };
  for (const Row row : {Row{-1, false}, Row{3, true}}) {
    PIC_SetPins(0, 1, 2, row.led, 0, 0);
    pins.writes.clear();
    PIC_Nop(1);
    ASSERT_TRUE(PIC_Flush());
    EXPECT_EQ(pins.writes.size(), 56u) << "led " << row.led;
    bool driven = false;
    for (const auto &w : pins.writes)
      driven = driven || (w.outputs & 0x8);
    EXPECT_EQ(driven, row.ledDriven) << "led " << row.led;
  }
}

TEST_F(TIcspWireTest, ReleaseMakesPgdAnInputInTheWriteThatLowersTheLastClock) {
  PIC_ShiftLsb(0, 0x108);
  ASSERT_TRUE(PIC_Flush());
  ASSERT_EQ(pins.writes.size(), 16u);
  for (size_t i = 0; i + 1 < pins.writes.size(); ++i)
    EXPECT_TRUE(pins.writes[i].outputs & 0x4) << "write " << i;
  EXPECT_FALSE(pins.writes.back().outputs & 0x4);
  EXPECT_FALSE(pins.writes.back().levels & 0x2);
}

TEST_F(TIcspWireTest, RegOutReadsVisiLeastSignificantBitFirstAndTakesPgdBack) {
  pins.answer = {0xB400}; // bits as they appear on PGD, first one highest
  EXPECT_EQ(PIC_RegOut(), 0x002D);
  ASSERT_TRUE(PIC_Flush());
  EXPECT_EQ(pins.sent, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(pins.writes.size(), 2u * 28u + 2u) << "28 clocks, the first data bit, PGD taken back";
  EXPECT_TRUE(pins.writes.back().outputs & 0x4);
  EXPECT_FALSE(pins.writes.back().levels & 0x4);
}

struct TAnswerRow {
  int busyLooks; // < 0: the executive never signals its answer
  uint16_t header;
  uint16_t length;
  int32_t cod;
  int32_t cnt;
  const char *response;
  const char *errorText;
};

TEST_F(TIcspWireTest, ExecutiveAnswerChecks) {
  const TAnswerRow rows[] = {
      {0, 0x1400, 0x0002, 0, 0, "00140200", ""},
      {0, 0x1500, 0x0002, 901, 1, "00150200", "ERROR(901)-[EXECUTIVE PROGC ANSWERED FOR PROGP: 0x1500]"},
      {0, 0x2400, 0x0002, 902, 1, "00240200", "ERROR(902)-[EXECUTIVE PROGC FAILED: answer 0x2400 (FAIL)]"},
      {0, 0x3400, 0x0002, 902, 1, "00340200",
       "ERROR(902)-[EXECUTIVE PROGC FAILED: answer 0x3400 (NACK: not a command it knows)]"},
      {0, 0xFFFF, 0xFFFF, 901, 2, "FFFF", "ERROR(901)-[EXECUTIVE PROGC ANSWERED FOR 0xF: 0xFFFF]"},
      {0, 0x1403, 0x0004, 0, 0, "03140400AAAA5555", ""},
      {3, 0x1400, 0x0002, 0, 0, "00140200", ""},
      // Never ready: nothing is clocked, the next command is not sent.
      {-1, 0x1400, 0x0002, 903, 1, "",
       "ERROR(903)-[EXECUTIVE PROGC NO ANSWER: PGD still high (busy, or no executive) after 100 ms]"},
  };
  for (const TAnswerRow &row : rows) {
    PIC_ClearError();
    pins.busyLooks = row.busyLooks;
    pins.answer = {row.header, row.length, 0xAAAA, 0x5555};
    const QByteArray response = PIC_ExecCommand(4, QByteArray(6, '\0'), 100);
    EXPECT_EQ(PIC().err.cod, row.cod) << std::hex << row.header;
    EXPECT_EQ(PIC().err.cnt, row.cnt) << std::hex << row.header;
    EXPECT_EQ(response.toHex().toUpper(), QByteArray(row.response)) << std::hex << row.header;
    EXPECT_EQ(PIC_ErrorText(), QString::fromLatin1(row.errorText));
  }
  ASSERT_TRUE(PIC_Flush());
  const size_t writes = pins.writes.size();
  pins.busyLooks = 0;
  EXPECT_TRUE(PIC_ExecCommand(4, QByteArray(6, '\0'), 100).isEmpty());
  ASSERT_TRUE(PIC_Flush());
  EXPECT_EQ(pins.writes.size(), writes) << "nothing clocked while the executive is busy";
}

TEST_F(TIcspWireTest, ShortRowIsPaddedToTheChipsRowForTheExecutive) {
  PIC().curChip = PIC_CatalogueEntry(2);
  pins.answer = {0x1500, 0x0002};
  const QByteArray row = QByteArray::fromHex("112233665544778899CCAABB");
  EXPECT_TRUE(PIC_ExecProgRow(0x012300, row));
  const std::vector<uint16_t> words = pins.sentWords();
  ASSERT_EQ(words.size(), 1u + 194u);
  EXPECT_EQ(words[0], 0x50C3);
  EXPECT_EQ(words[1], 0x0001);
  EXPECT_EQ(words[2], 0x2300);
  EXPECT_EQ(words[3], 0x2211);
  EXPECT_EQ(words[8], 0xBBAA);
  EXPECT_EQ(words[9], 0xFFFF);
  EXPECT_EQ(words.back(), 0xFFFF);
}

TEST(TIcspErrorRecord, KeepsTheFirstErrorAndCountsTheRest) {
  PIC_Reset();
  PIC_Error(PIC_NoDevice, QStringLiteral("NO DEVICE 0x1234/0x3004"));
  PIC_Error(PIC_BulkEraseFailed, QStringLiteral("BULKERASE FAILED 0x000000"));
  EXPECT_EQ(PIC().err.cod, 101);
  EXPECT_EQ(PIC().err.cnt, 2);
  EXPECT_EQ(PIC_ErrorText(), QStringLiteral("ERROR(101)-[NO DEVICE 0x1234/0x3004]"));
  PIC_ClearError();
  EXPECT_TRUE(PIC_ErrorText().isEmpty());
}

TEST(TIcspImageRow, PacksTwoInstructionsIntoSixBytes) {
  struct Row {
    const char *image;
    int n;
    const char *packed;
    bool hasData;
  };
  const Row rows[] = {
      {"1122330044556600", 2, "112233664455", true},
      {"FFFFFFFFFFFFFFFF", 2, "FFFFFFFFFFFF", false},
      {"11223300", 2, "112233FF", true}, // image ends inside the row
  };
  for (const Row &row : rows) {
    const TImageRow cut = PIC_ReadImageRow(QByteArray::fromHex(row.image), 0, row.n);
    EXPECT_EQ(cut.packed.toHex().toUpper(), QByteArray(row.packed)) << row.image;
    EXPECT_EQ(cut.hasData, row.hasData) << row.image;
  }
}

} // namespace
