// Held keys and the key frames they call for, tick by tick.
#include "device/keypad.h"
#include "device/panel_state.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct TKeyChange {
  int key;
  bool down;
};

struct TTick {
  std::vector<TKeyChange> before; // mouse events since the last tick
  std::optional<uint8_t> frame;   // the key byte this tick sends
};

struct TKeyScript {
  const char *name;
  std::vector<TTick> ticks;
};
void PrintTo(const TKeyScript &c, std::ostream *out) { *out << c.name; }

class KeyFrames : public ::testing::TestWithParam<TKeyScript> {
protected:
  void SetUp() override { PANEL_ResetForTests(); }
  void TearDown() override { PANEL_ResetForTests(); }
};

TEST_P(KeyFrames, FollowTheHeldKeys) {
  int tick = 0;
  for (const TTick &t : GetParam().ticks) {
    for (const TKeyChange &change : t.before)
      KEY_SetHeld(change.key, change.down);
    EXPECT_EQ(KEY_TakeFrame(), t.frame) << "tick " << tick;
    ++tick;
  }
}

const TKeyScript scripts[] = {
    {"NothingHeld", {{{}, std::nullopt}, {{}, std::nullopt}}},
    {"TwoKeysHeldThenReleased",
     {{{{1, true}, {4, true}}, 0x12},
      {{}, 0x12},
      {{}, 0x12},
      {{{1, false}, {4, false}}, 0x00},
      {{}, std::nullopt}}},
    // A quick click is latched: one frame carries it, one releases it.
    {"PressAndReleaseBetweenTicks", {{{{3, true}, {3, false}}, 0x08}, {{}, 0x00}, {{}, std::nullopt}}},
    {"ClickWhileAnotherIsHeld",
     {{{{1, true}}, 0x02}, {{{3, true}, {3, false}}, 0x0A}, {{}, 0x02}, {{{1, false}}, 0x00}}},
    {"ReleaseOneOfTwo",
     {{{{0, true}, {5, true}}, 0x21}, {{{0, false}}, 0x20}, {{{5, false}}, 0x00}, {{}, std::nullopt}}},
    {"ReleasedAndPressedAgainBetweenTicks", {{{{2, true}}, 0x04}, {{{2, false}, {2, true}}, 0x04}}},
    {"KeysOutsideTheSixAreIgnored", {{{{6, true}, {12, true}, {-1, true}}, std::nullopt}}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, KeyFrames, ::testing::ValuesIn(scripts),
                         [](const auto &script) { return std::string(script.param.name); });

TEST(Keypad, HeldBitsRememberTheLastFrame) {
  PANEL_ResetForTests();
  KEY_SetHeld(2, true);
  EXPECT_EQ(KEY_HeldBits(), 0x0004u);
  KEY_TakeFrame();
  EXPECT_EQ(KEY_HeldBits(), 0x1004u);
  KEY_SetHeld(2, false);
  EXPECT_EQ(KEY_HeldBits(), 0x1000u);
  KEY_TakeFrame();
  EXPECT_EQ(KEY_HeldBits(), 0x0000u);
  PANEL_ResetForTests();
}
} // namespace
