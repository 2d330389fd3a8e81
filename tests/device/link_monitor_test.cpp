// The two-state monitor: which callbacks run on which update, and in which
// state they see the monitor.
#include "device/link_monitor.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct TMonitorCase {
  const char *name;
  bool checkAccepts;
  std::vector<bool> conditions;
  // Per call: I init, A absent, C check, W while absent, P while present,
  // each followed by the state the monitor was in during the call.
  const char *calls;
  int finalState;
};
void PrintTo(const TMonitorCase &c, std::ostream *out) { *out << c.name; }

class LinkMonitorTable : public ::testing::TestWithParam<TMonitorCase> {};

TEST_P(LinkMonitorTable, RunsTheCallbacksOfEachTransition) {
  const TMonitorCase &c = GetParam();
  TLinkMonitor monitor;
  QString calls;
  auto record = [&](char name) { calls += QLatin1Char(name) + QString::number(monitor.state); };
  LinkMonitor_Init(
      monitor, [&] { record('I'); }, [&] { record('A'); },
      [&] {
        record('C');
        return c.checkAccepts;
      },
      [&] { record('W'); }, [&] { record('P'); });
  for (bool condition : c.conditions)
    LinkMonitor_Update(monitor, condition);
  EXPECT_EQ(calls, QString::fromLatin1(c.calls));
  EXPECT_EQ(monitor.state, c.finalState);
  EXPECT_EQ(monitor.lastState, c.finalState);
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, LinkMonitorTable,
    ::testing::Values(TMonitorCase{"InitOnly", true, {}, "I0A0", 0},
                      TMonitorCase{"StaysAbsent", true, {false, false}, "I0A0W0W0", 0},
                      TMonitorCase{"EntryAccepted", true, {true, true}, "I0A0C1P1P1", 1},
                      TMonitorCase{"EntryRefusedRepeatsAbsent", false, {true, true}, "I0A0C1A0W0C1A0W0", 0},
                      TMonitorCase{"Lost", true, {true, false, false}, "I0A0C1P1A0W0W0", 0},
                      TMonitorCase{"BackAgain", true, {true, false, true}, "I0A0C1P1A0W0C1P1", 1}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(LinkMonitor, EmptyCallbacksAreSkippedAndNoCheckAccepts) {
  TLinkMonitor monitor;
  LinkMonitor_Init(monitor, {}, {}, {}, {}, {});
  LinkMonitor_Update(monitor, true);
  EXPECT_EQ(monitor.state, 1);
  LinkMonitor_Update(monitor, false);
  EXPECT_EQ(monitor.state, 0);
}
} // namespace
