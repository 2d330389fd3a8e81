// The simulated front panel: a display that lives on its own clock, a menu
// the keys run, and the status record with key states and hours.
#include "foundation/bytes.h"
#include "sim_front_panel.h"
#include "sim_instrument.h"

#include <gtest/gtest.h>

namespace {
class SimFrontPanelTest : public ::testing::Test {
protected:
  std::shared_ptr<SimClock> clock = SimClock::manual(0);
  SimFrontPanel panel{clock};
  SimIdentity identity;
};

TEST_F(SimFrontPanelTest, DisplayReplyIsTwentyByFourAndTicks) {
  QByteArray reply = panel.displayReply(identity);
  EXPECT_EQ(BYT_TakeLE(reply, 2), 20u);
  EXPECT_EQ(BYT_TakeLE(reply, 2), 4u);
  EXPECT_EQ(reply.size(), 80);
  EXPECT_TRUE(reply.startsWith(identity.proj.toLatin1()));
  const QStringList before = panel.displayLines(identity);
  clock->advance(1000);
  const QStringList after = panel.displayLines(identity);
  EXPECT_NE(before[1], after[1]); // the measurement
  EXPECT_NE(before[2], after[2]); // the clock
  EXPECT_EQ(before[0], after[0]);
}

TEST_F(SimFrontPanelTest, KeysRunTheMenuOnPressEdgesOnly) {
  struct TStep {
    uint8_t held;
    SimFrontPanel::Screen screen;
    int cursor;
  };
  using S = SimFrontPanel::Screen;
  const TStep steps[] = {{SimKeyDown, S::Main, 0}, {0, S::Main, 0},           {SimKeyOk, S::Menu, 0},
                         {SimKeyOk, S::Menu, 0},   {SimKeyDown, S::Menu, 1},  {SimKeyDown, S::Menu, 1},
                         {0, S::Menu, 1},          {SimKeyRight, S::Menu, 2}, {0, S::Menu, 2},
                         {SimKeyDown, S::Menu, 3}, {0, S::Menu, 3},           {SimKeyDown, S::Menu, 3},
                         {SimKeyOk, S::Page, 3},   {SimKeyEsc, S::Menu, 3},   {0, S::Menu, 3},
                         {SimKeyUp, S::Menu, 2},   {SimKeyEsc, S::Main, 2}};
  std::vector<uint8_t> sent;
  for (const TStep &step : steps) {
    panel.keyFrame(step.held);
    sent.push_back(step.held);
    EXPECT_EQ(panel.screen(), step.screen) << sent.size();
    EXPECT_EQ(panel.cursor(), step.cursor) << sent.size();
  }
  EXPECT_EQ(panel.keyFrames(), sent);
  panel.keyFrame(SimKeyOk);
  EXPECT_TRUE(panel.displayLines(identity)[0].startsWith(QStringLiteral("MENU")));
}

TEST_F(SimFrontPanelTest, StatusCarriesLedKeyStatesAndHours) {
  panel.setSysLed(2);
  panel.setAlertBits(0x21);
  panel.keyFrame(SimKeyUp);
  const struct {
    int64_t heldMs;
    uint8_t state;
  } presses[] = {{0, 16}, {999, 16}, {1000, 32}, {3000, 48}};
  for (const auto &press : presses) {
    clock->advanceTo(press.heldMs);
    QByteArray status = panel.statusReply(identity);
    EXPECT_EQ(BYT_TakeLE(status, 4), SimFrontPanel::statusMagic);
    BYT_Take(status, 6);
    EXPECT_EQ(BYT_TakeLE(status, 1), 2u);
    BYT_Take(status, 3);
    EXPECT_EQ(BYT_TakeLE(status, 1), uint32_t(SimKeyUp)); // outline
    EXPECT_EQ(BYT_TakeLE(status, 1), 0x21u);              // alert
    EXPECT_EQ(BYT_TakePiece(status), QByteArray::fromHex("00") + char(press.state) + QByteArray(4, '\0'));
    QByteArray counters = BYT_TakePiece(status);
    ASSERT_EQ(counters.size(), 27);
    BYT_Take(counters, 23);
    EXPECT_EQ(BYT_TakeLE(counters, 4), identity.opTime + uint32_t(press.heldMs / 1000));
    EXPECT_TRUE(status.isEmpty());
  }
}

TEST(SimInstrumentPanel, AnswersThePanelCommandsOverFrames) {
  SimInstrument instrument;
  SimFrameReader reader;
  const auto replyTo = [&](uint8_t code, uint16_t argument, const QByteArray &body) {
    const std::vector<SimReply> replies = instrument.receive(reader, SIM_BuildRequest(code, argument, body));
    return replies.empty() ? QByteArray() : replies.front().bytes;
  };
  EXPECT_FALSE(replyTo(0x19, 0x0100, {}).isEmpty());
  EXPECT_FALSE(replyTo(0x16, 0x0100, BYT_FromLE(4, 0x80)).isEmpty());
  EXPECT_TRUE(replyTo(0x16, 0x0100, {}).isEmpty()); // only the status request body is answered
  EXPECT_FALSE(replyTo(0x1D, 0x0102, QByteArray(1, char(SimKeyOk))).isEmpty());
  EXPECT_EQ(instrument.frontPanel().keyFrames(), std::vector<uint8_t>{SimKeyOk});
  EXPECT_EQ(instrument.frontPanel().screen(), SimFrontPanel::Screen::Menu);
}
} // namespace
