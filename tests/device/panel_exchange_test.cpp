// One panel tick after another against the simulated instrument: what goes
// out on the link and what the window is given to show.
#include "device/display_render.h"
#include "device/keypad.h"
#include "device/panel_exchange.h"
#include "device/panel_looks.h"
#include "device/panel_state.h"
#include "device_link_fixture.h"
#include "foundation/shell.h"
#include "panel_replies.h"

#include <vector>

namespace {
class TCountingShell : public TShell {
public:
  void panelChanged() override { ++changes; }
  int changes = 0;
};

class PanelExchange : public TDeviceLinkFixture {
protected:
  void SetUp() override {
    TDeviceLinkFixture::SetUp();
    PANEL_ResetForTests();
    SHELL_Install(&shell);
    instrument().setHandler(0x19, 0x0100, [this](const SimRequest &) -> std::optional<QByteArray> {
      if (displaySilent)
        return std::nullopt;
      return display;
    });
    instrument().setHandler(0x16, 0x0100, [this](const SimRequest &request) -> std::optional<QByteArray> {
      statusRequests.push_back(request.body);
      return PANEL_TestStatusReply(status);
    });
    instrument().setHandler(0x1D, 0x0102, [this](const SimRequest &request) -> std::optional<QByteArray> {
      keyFrames.push_back(request.body);
      return QByteArray();
    });
  }
  void TearDown() override {
    SHELL_Install(nullptr);
    PANEL_ResetForTests();
    TDeviceLinkFixture::TearDown();
  }

  TCountingShell shell;
  QByteArray display = PANEL_TestDisplayReply(20, 4, "TMV-480Z");
  bool displaySilent = false;
  TStatusFields status;
  std::vector<QByteArray> statusRequests;
  std::vector<QByteArray> keyFrames;
};

TEST_F(PanelExchange, OneTickFillsThePanel) {
  status.sysLed = 0x07;
  status.outlineBits = 0x01;
  status.alertBits = 0x02;
  status.keyStates = QByteArray::fromHex("11213180C800");
  status.operatingSeconds = 5 * 3600 + 1800;
  PANEL_Exchange();

  const TPanelState &panel = PANEL();
  QImage expected = DSP_BlankImage();
  DSP_Render(display, expected);
  EXPECT_EQ(panel.display, expected);
  EXPECT_NE(panel.display, DSP_BlankImage());
  EXPECT_EQ(panel.sysLed, QColor(255, 128, 0));
  EXPECT_EQ(panel.devHrs, QStringLiteral("000005,500"));
  const QColor fills[] = {{0, 255, 0}, {255, 255, 0},   {0, 128, 0},
                          {255, 0, 0}, {128, 128, 128}, {128, 128, 128}};
  for (int n = 0; n < KEY_Count; ++n)
    EXPECT_EQ(panel.keys[size_t(n)].fill, fills[n]) << n;
  EXPECT_EQ(panel.keys[0].outlineWidth, 3);
  EXPECT_EQ(panel.keys[1].outline, QColor(255, 0, 0));
  EXPECT_EQ(panel.keys[2].outline, QColor(0, 0, 0));

  EXPECT_EQ(statusRequests, std::vector<QByteArray>{QByteArray::fromHex("80000000")});
  EXPECT_TRUE(keyFrames.empty());
  EXPECT_EQ(shell.changes, 1);
  EXPECT_EQ(DEV().lastResult, DEV_OK);
}

struct TPanelTick {
  std::vector<std::pair<int, bool>> keysBefore;
  bool instrumentStatus;        // false: the status reply has a wrong first word
  std::vector<QByteArray> sent; // key frames on the link during this tick
};

struct TPanelScript {
  const char *name;
  std::vector<TPanelTick> ticks;
};
void PrintTo(const TPanelScript &c, std::ostream *out) { *out << c.name; }

class PanelKeyFrames : public PanelExchange, public ::testing::WithParamInterface<TPanelScript> {};

const QByteArray t1t4 = QByteArray::fromHex("12");
const QByteArray released = QByteArray::fromHex("00");
const QByteArray t0 = QByteArray::fromHex("01");
const QByteArray t3 = QByteArray::fromHex("08");

TEST_P(PanelKeyFrames, OnTheLink) {
  int tick = 0;
  for (const TPanelTick &t : GetParam().ticks) {
    for (const auto &[key, down] : t.keysBefore)
      KEY_SetHeld(key, down);
    status.magic = t.instrumentStatus ? PANEL_StatusMagic : 0x19670007;
    keyFrames.clear();
    PANEL_Exchange();
    EXPECT_EQ(keyFrames, t.sent) << "tick " << tick;
    ++tick;
  }
  EXPECT_EQ(shell.changes, tick);
}

INSTANTIATE_TEST_SUITE_P(Scripts, PanelKeyFrames,
                         ::testing::Values(TPanelScript{"HoldT1AndT4ThenRelease",
                                                        {{{{1, true}, {4, true}}, true, {t1t4}},
                                                         {{}, true, {t1t4}},
                                                         {{}, true, {t1t4}},
                                                         {{{1, false}, {4, false}}, true, {released}},
                                                         {{}, true, {}},
                                                         {{}, true, {}}}},
                                           TPanelScript{"PressAndReleaseT3BetweenTicks",
                                                        {{{{3, true}, {3, false}}, true, {t3}},
                                                         {{}, true, {released}},
                                                         {{}, true, {}}}},
                                           TPanelScript{"WrongStatusHoldsKeysBack",
                                                        {{{{0, true}}, false, {}},
                                                         {{}, true, {t0}},
                                                         {{{0, false}}, false, {}},
                                                         {{}, true, {released}},
                                                         {{}, true, {}}}}),
                         [](const auto &script) { return std::string(script.param.name); });

TEST_F(PanelExchange, WrongStatusLeavesLedsKeysAndHoursAlone) {
  status.sysLed = 1;
  status.keyStates = QByteArray::fromHex("800000000000");
  status.operatingSeconds = 3600;
  PANEL_Exchange();
  const TPanelState before = PANEL();

  status.sysLed = 2;
  status.keyStates = QByteArray::fromHex("101010101010");
  status.operatingSeconds = 7200;
  status.magic = 0;
  display = PANEL_TestDisplayReply(20, 4, "new text");
  PANEL_Exchange();

  const TPanelState &after = PANEL();
  EXPECT_EQ(after.sysLed, before.sysLed);
  EXPECT_EQ(after.devHrs, before.devHrs);
  for (int n = 0; n < KEY_Count; ++n)
    EXPECT_EQ(after.keys[size_t(n)].fill, before.keys[size_t(n)].fill) << n;
  EXPECT_NE(after.display, before.display); // the display is read first
}

TEST_F(PanelExchange, FailedDisplayReadKeepsTheLastPicture) {
  PANEL_Exchange();
  const QImage last = PANEL().display;
  for (const bool silent : {true, false}) {
    displaySilent = silent;
    display = PANEL_TestDisplayReply(0, 4, "gone");
    PANEL_Exchange();
    EXPECT_EQ(PANEL().display, last) << silent;
  }
  EXPECT_EQ(shell.changes, 3);
}
} // namespace
