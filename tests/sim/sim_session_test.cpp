// The simulator's side of the virtual adapter protocol, request by request,
// and the CBUS pins it shows a pin target.
#include "sim_pin_target.h"
#include "sim_session.h"

#include <gtest/gtest.h>

namespace {
struct TStep {
  const char *request;
  const char *answer; // empty: the connection is dropped
  bool closeAfter = false;
};

class TRecordingTarget : public SimPinTarget {
public:
  void drive(uint8_t outputs, uint8_t levels) override {
    drivenOutputs = outputs;
    drivenLevels = levels;
  }
  uint8_t sense() const override { return 0x0F; }
  uint8_t drivenByTarget() const override { return 0x04; }
  uint8_t drivenOutputs = 0xFF;
  uint8_t drivenLevels = 0xFF;
};

void play(SimSession &session, const std::vector<TStep> &steps) {
  for (const TStep &step : steps) {
    const SimAnswer answer = session.handle(step.request);
    EXPECT_EQ(answer.line.toStdString(), step.answer) << step.request;
    EXPECT_EQ(answer.dropConnection, std::string(step.answer).empty()) << step.request;
    EXPECT_EQ(answer.closeAfter, step.closeAfter) << step.request;
  }
}

TEST(SimSession, RequestsAndAnswers) {
  SimAdapter adapter(SimClock::manual());
  SimSession session(adapter, {QStringLiteral("SIMX1"), 7, QStringLiteral("TMV-480Z")});
  play(session, {
                    {"INFO", "INFO SIMX1 7 TMV-480Z"},
                    {"TX F5072E0000DEF8", "ERR not open"},
                    {"OPEN\r", "OK"},
                    {"BAUD 500000", "OK"},
                    {"BAUD fast", "ERR unknown or malformed request"},
                    {"DATA 8 0 0", "OK"},
                    {"RTS 1", "OK"},
                    {"MODEM", "MODEM 30"},
                    {"TX f5072e0000def8", "OK 7"},
                    {"TX F507", "OK 2"},
                    {"TX F5X", "ERR unknown or malformed request"},
                    {"QUEUE", "QUEUE 5"},
                    {"RX 2 0", "RX F505"},
                    {"RX 10 50", "RX 0E00F8"},
                    {"RX 10 50", "RX"},
                    {"LATENCY 2", "OK"},
                    {"FLY", "ERR unknown or malformed request"},
                    {"CLOSE", "OK", true},
                });
  EXPECT_EQ(adapter.lineState().baud, 500000);
  EXPECT_TRUE(adapter.lineState().rts);
  EXPECT_EQ(adapter.instrument().framesReceived(0x2E, 0), 1);
}

TEST(SimSession, OneClaimAtATimeAndGoneWhenUnpluggedOrCycled) {
  SimAdapter adapter(SimClock::manual());
  SimSession first(adapter, {});
  SimSession second(adapter, {});
  play(first, {{"OPEN", "OK"}});
  play(second, {{"OPEN", "ERR adapter in use"}, {"INFO", "INFO SIM48001 0 TMV-480Z"}});
  play(first, {{"CYCLE", "OK", true}});
  play(second, {{"OPEN", "OK"}});
  adapter.setUnplugged(true);
  play(second, {{"QUEUE", ""}});
  play(first, {{"INFO", ""}});
  adapter.setUnplugged(false);
  play(first, {{"OPEN", "OK"}});
}

TEST(SimSession, CbusPinsReadOutputsBackAndInputsFromTarget) {
  SimAdapter adapter(SimClock::manual());
  TRecordingTarget target;
  adapter.setPinTarget(&target);
  SimSession session(adapter, {});
  // Outputs CBUS0 and CBUS1 (levels 1 and 0); CBUS2 and CBUS3 read the target.
  play(session, {{"OPEN", "OK"}, {"PINS", "PINS 0F"}, {"BITMODE 31 20", "OK"}, {"PINS", "PINS 0D"}});
  EXPECT_EQ(target.drivenOutputs, 0x03);
  EXPECT_EQ(target.drivenLevels, 0x01);
  play(session, {{"BITMODE 00 00", "OK"}, {"PINS", "PINS 0F"}});
  EXPECT_EQ(target.drivenOutputs, 0x00);
  EXPECT_EQ(target.drivenLevels, 0x00);
}

TEST(SimSession, BitBangAppliesEachWriteAndAnswersTheLevelsAfterEach) {
  SimAdapter adapter(SimClock::manual());
  TRecordingTarget target;
  adapter.setPinTarget(&target);
  SimSession session(adapter, {});
  play(session,
       {{"OPEN", "OK"}, {"BITBANG 3133", "OK 0D0F"}, {"BITBANG zz", "ERR unknown or malformed request"}});
  EXPECT_EQ(target.drivenLevels, 0x03);
  EXPECT_EQ(adapter.lineState().bitMode, 0x20);

  adapter.setBitBangServed(false); // a version 1 server
  play(session, {{"BITBANG 31", "ERR unknown or malformed request"}});

  adapter.setBitBangServed(true);
  adapter.failAfterPinWrites(1, true); // hangs on the second write
  const SimAnswer hung = session.handle("BITBANG 313331");
  EXPECT_TRUE(hung.silent);
  EXPECT_EQ(target.drivenLevels, 0x01);
  EXPECT_TRUE(session.handle("PINS").silent);
}
} // namespace
