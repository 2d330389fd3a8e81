// The transaction's one-shot time-out, logging, framing limits and the
// cases where the port or the tick misbehave.
#include "device_link_fixture.h"
#include "sim_identity.h"

#include <QRegularExpression>
#include <array>
#include <functional>

namespace {
constexpr uint8_t linkCheckCode = 0x2E;
const QString stamp = QStringLiteral(R"(\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d\.\d{3})");

class TFrameTransactTest : public TDeviceLinkFixture {
protected:
  void silence(bool on) {
    SimFaults faults;
    faults.silence = on;
    instrument().setFaults(faults);
  }
  void delayReplies(int ms) {
    SimFaults faults;
    faults.delayMs = ms;
    instrument().setFaults(faults);
  }
  int64_t timeLinkCheck(int32_t timeoutMs = DEV_DefaultTimeout) {
    const int64_t before = clock->nowMs();
    DEV_Command(linkCheckCode, 0, {}, timeoutMs);
    return clock->nowMs() - before;
  }
};

TEST_F(TFrameTransactTest, LinkCheckWithoutReplyLeavesBothFramesInLog) {
  silence(true);
  DEV_Command(linkCheckCode, 0, {});
  const QStringList lines = DEV_TestLogLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(
      QRegularExpression("^ETX: " + stamp + R"( tx:\(007\) F5072E0000DEF8$)").match(lines[0]).hasMatch())
      << lines[0].toStdString();
  EXPECT_TRUE(QRegularExpression("^ERX: " + stamp + R"( rx:\(000\) $)").match(lines[1]).hasMatch())
      << lines[1].toStdString();
}

TEST_F(TFrameTransactTest, FrameLoggingShowsRequestReplyBodyAndError) {
  DEV().frameLogging = true;
  DEV_Command(linkCheckCode, 0, {});
  SimFaults faults;
  faults.badChecksum = true;
  instrument().setFaults(faults);
  DEV_Command(linkCheckCode, 0, {});

  const QStringList lines = DEV_TestLogLines();
  const QStringList patterns = {"^" + stamp + R"( tx:\(007\) F5072E0000DEF8$)",
                                "^" + stamp + R"( rx:\(005\) F5050E00F8$)",
                                "^" + stamp + R"( rl:\(000\) $)",
                                "^" + stamp + R"( tx:\(007\) F5072E0000DEF8$)",
                                "^" + stamp + R"( rx:\(005\) F5050E5AF8$)",
                                "^ ERROR: 6$",
                                "^ETX: " + stamp + " tx:",
                                "^ERX: " + stamp + R"( rx:\(005\) F5050E5AF8$)"};
  ASSERT_EQ(lines.size(), patterns.size()) << lines.join('\n').toStdString();
  for (int i = 0; i < patterns.size(); ++i)
    EXPECT_TRUE(QRegularExpression(patterns[i]).match(lines[i]).hasMatch()) << lines[i].toStdString();
}

TEST_F(TFrameTransactTest, SendOnlyReturnsAtOnceAndTheNextWaitsAgain) {
  silence(true);
  const QByteArray body = DEV_Command(0x10, 0x0705, {}, DEV_SendOnly);
  EXPECT_EQ(DEV().lastResult, DEV_OK);
  EXPECT_TRUE(body.isEmpty());
  EXPECT_EQ(elapsedMs(), 0);
  EXPECT_EQ(instrument().framesReceived(0x10, 0x0705), 1);
  EXPECT_TRUE(DEV_TestLogLines().isEmpty());

  EXPECT_EQ(timeLinkCheck(), 500);
  EXPECT_EQ(DEV().lastResult, DEV_NO_REPLY);
}

TEST_F(TFrameTransactTest, LongTimeOutServesOneTransactionAndLateBytesAreDiscardedNextTime) {
  delayReplies(2000);
  EXPECT_EQ(timeLinkCheck(2500), 2000);
  EXPECT_EQ(DEV().lastResult, DEV_OK);

  // Back to 500 ms: the reply comes too late and waits in the queue.
  EXPECT_EQ(timeLinkCheck(), 500);
  EXPECT_EQ(DEV().lastResult, DEV_NO_REPLY);
  clock->advance(2000);

  delayReplies(0);
  const QByteArray body = DEV_Command(0x16, 0x0200, {});
  EXPECT_EQ(DEV().lastResult, DEV_OK);
  EXPECT_EQ(body, SIM_EncodeIdentity(instrument().identity()));
}

TEST_F(TFrameTransactTest, DeadlineHoldsAcrossTickWrap) {
  // The 32-bit tick wraps to 0 100 ms from here.
  clock->advanceTo((int64_t(1) << 32) - 100);
  delayReplies(150);
  EXPECT_EQ(timeLinkCheck(), 150);
  EXPECT_EQ(DEV().lastResult, DEV_OK);

  clock->advanceTo((int64_t(1) << 32) * 2 - 200);
  silence(true);
  EXPECT_EQ(timeLinkCheck(), 500);
  EXPECT_EQ(DEV().lastResult, DEV_NO_REPLY);
}

TEST_F(TFrameTransactTest, LargestBodyFillsTenBitLengthAndOneMoreIsRefused) {
  QByteArray body(DEV_MaxRequestBody, '\0');
  for (int i = 0; i < body.size(); ++i)
    body[i] = char(i * 7);
  // Code and argument are cut to 6 and 16 bits.
  DEV_Command(0x40 | 0x1E, 0x10107, body);
  const SimRequest sent = instrument().lastRequest();
  ASSERT_EQ(sent.raw.size(), 1023);
  EXPECT_EQ(uint8_t(sent.raw[1]), 0xFF);
  EXPECT_EQ(uint8_t(sent.raw[2]), 0xC0 | 0x1E);
  EXPECT_EQ(sent.argument, 0x0107);
  EXPECT_EQ(sent.body, body);
  EXPECT_EQ(instrument().framesRejected(), 0);

  instrument().resetCounters();
  clock->advance(1000);
  const int64_t before = clock->nowMs();
  EXPECT_TRUE(DEV_Command(0x1E, 0x0107, body + 'x', 2500).isEmpty());
  EXPECT_EQ(DEV().lastResult, DEV_NO_REPLY);
  EXPECT_EQ(clock->nowMs(), before);
  EXPECT_EQ(instrument().framesReceived(0x1E), 0);
  EXPECT_TRUE(DEV_TestLogLines().last().contains(QStringLiteral("1017 bytes exceeds 1016")));
}

// Requests to the adapter for one frame after each kind of history: the
// queue is looked at before sending only when input may wait in it.
TEST_F(TFrameTransactTest, QueueIsLookedAtBeforeSendingOnlyWhenInputMayWait) {
  const auto linkCheck = [] { DEV_Command(linkCheckCode, 0, {}); };
  const auto withFaults = [this](SimFaults faults, const std::function<void()> &action) {
    instrument().setFaults(faults);
    action();
    instrument().setFaults({});
  };
  SimFaults silent;
  silent.silence = true;
  SimFaults surplus;
  surplus.surplusBytes = 2;
  const struct {
    const char *history;
    std::function<void()> before;
    uint16_t argument;           // 0 = a link check, else an identity read (code 0x16)
    std::array<int, 3> requests; // sends, queue looks, reads
  } steps[] = {
      {"port just opened", [] {}, 0, {1, 2, 1}},
      {"clean link check", [] {}, 0, {1, 1, 1}},
      {"clean link check, then the longer identity reply", [] {}, 0x0200, {1, 1, 2}},
      {"clean identity read", [] {}, 0, {1, 1, 1}},
      {"link check without reply", [&] { withFaults(silent, linkCheck); }, 0, {1, 2, 1}},
      {"reply with surplus", [&] { withFaults(surplus, linkCheck); }, 0, {1, 2, 1}},
      {"send-only frame", [] { DEV_Command(0x10, 0x0705, {}, DEV_SendOnly); }, 0, {1, 2, 1}},
      {"port purged by another user", [] { SER().serPurge(); }, 0, {1, 2, 1}},
      {"port reopened",
       [] {
         SER().serOpen(QStringLiteral("USB:[SIM48001] TMV-480Z"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs,
                       1, 1);
       },
       0,
       {1, 2, 1}},
  };
  for (const auto &step : steps) {
    step.before();
    adapter->resetDataRequests();
    if (step.argument == 0)
      linkCheck();
    else
      DEV_Command(0x16, step.argument, {});
    const SimDataRequests made = adapter->dataRequests();
    EXPECT_EQ(DEV().lastResult, DEV_OK) << step.history;
    EXPECT_EQ((std::array{made.transmits, made.queueLooks, made.reads}), step.requests) << step.history;
  }
}

TEST_F(TFrameTransactTest, UnpluggedAdapterEndsWithNoReplyInsteadOfSpinning) {
  adapter->setUnplugged(true);
  DEV_Command(linkCheckCode, 0, {});
  EXPECT_EQ(DEV().lastResult, DEV_NO_REPLY);
  const QStringList lines = DEV_TestLogLines();
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("ETX: ")));
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("ERX: ")));
}
} // namespace
