// Every result code of a transaction, each from the simulator's matching
// fault, with the time the transaction took on the simulator's clock.
#include "device_link_fixture.h"
#include "sim_identity.h"

namespace {
constexpr uint8_t identityCode = 0x16;
constexpr uint16_t identityArgument = 0x0200;
// The default identity reply is 102 bytes: 5 ms each once its length is in.
constexpr int64_t identityReplyDeadlineMs = 510;

struct TFaultCase {
  const char *name;
  SimFaults faults;
  int result;
  int64_t elapsedMs;
};

void PrintTo(const TFaultCase &fault, std::ostream *out) { *out << fault.name; }

SimFaults with(void (*set)(SimFaults &)) {
  SimFaults faults;
  set(faults);
  return faults;
}

const TFaultCase faultCases[] = {
    {"Accepted", {}, DEV_OK, 0},
    {"NoiseBeforeReplyIsSkipped", with([](SimFaults &f) { f.noiseBytes = 5; }), DEV_OK, 0},
    {"FalseStartBytesInNoiseAreGivenUp", with([](SimFaults &f) { f.startByteNoise = true; }), DEV_OK, 0},
    {"LateReplyWithinDefault", with([](SimFaults &f) { f.delayMs = 450; }), DEV_OK, 450},
    {"PiecesJoinedOnceLengthKnown", with([](SimFaults &f) { f.splitAt = 3, f.splitGapMs = 480; }), DEV_OK,
     480},
    {"Silence", with([](SimFaults &f) { f.silence = true; }), DEV_NO_REPLY, 500},
    {"LateReplyBeyondDefault", with([](SimFaults &f) { f.delayMs = 600; }), DEV_NO_REPLY, 500},
    {"LengthUnknownAtDefault", with([](SimFaults &f) { f.splitAt = 2, f.splitGapMs = 600; }), DEV_BAD_LENGTH,
     500},
    {"CutShortWaitsLengthDeadline", with([](SimFaults &f) { f.cutShortBy = 1; }), DEV_BAD_LENGTH,
     identityReplyDeadlineMs},
    {"SurplusInSameRead", with([](SimFaults &f) { f.surplusBytes = 2; }), DEV_BAD_LENGTH, 0},
    {"BadEndByte", with([](SimFaults &f) { f.badEndByte = true; }), DEV_BAD_END, 0},
    {"CommandBitNotInverted", with([](SimFaults &f) { f.wrongCommand = true; }), DEV_BAD_COMMAND, 0},
    {"BadChecksum", with([](SimFaults &f) { f.badChecksum = true; }), DEV_BAD_CHECKSUM, 0},
};

class TFrameResultTest : public TDeviceLinkFixture, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(TFrameResultTest, IdentityReadEndsWithMatchingResult) {
  const TFaultCase &fault = GetParam();
  instrument().setFaults(fault.faults);

  const QByteArray body = DEV_Command(identityCode, identityArgument, {});

  EXPECT_EQ(DEV().lastResult, fault.result);
  EXPECT_EQ(elapsedMs(), fault.elapsedMs);
  EXPECT_EQ(body, fault.result == DEV_OK ? SIM_EncodeIdentity(instrument().identity()) : QByteArray());
  // The tool sent exactly one well-formed request.
  EXPECT_EQ(instrument().framesReceived(identityCode, identityArgument), 1);
  EXPECT_EQ(instrument().framesRejected(), 0);
  const QStringList lines = DEV_TestLogLines();
  const bool failureLogged = lines.size() == 2 && lines[0].startsWith(QStringLiteral("ETX: ")) &&
                             lines[1].startsWith(QStringLiteral("ERX: "));
  EXPECT_EQ(failureLogged, fault.result != DEV_OK) << lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, TFrameResultTest, ::testing::ValuesIn(faultCases),
                         [](const auto &test) { return std::string(test.param.name); });

// The resynchronisation leaves nothing but a start byte at the head, so code
// 2 can only come from the check itself.
TEST(FrameCheck, StartByteIsCheckedFirst) {
  const QByteArray request = QByteArray::fromHex("F5072E0000DEF8");
  const struct {
    const char *reply;
    int expected;
    int result;
  } cases[] = {
      {"F5050E00F8", 5, DEV_OK},       {"00050E00F8", 5, DEV_BAD_START}, {"00050E00", 5, DEV_BAD_START},
      {"F5050E00", 5, DEV_BAD_LENGTH}, {"F505", -1, DEV_BAD_LENGTH},     {"", -1, DEV_NO_REPLY},
  };
  for (const auto &c : cases)
    EXPECT_EQ(DEV_CheckReply(request, QByteArray::fromHex(c.reply), c.expected), c.result) << c.reply;
}
} // namespace
