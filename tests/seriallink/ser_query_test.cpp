#include "ser_fixture.h"

namespace {
constexpr int32_t ToolFilter = 2046;

QStringList query(const QString &devID, int32_t filter, const QString &custID = {}) {
  QStringList list{"stale"};
  SER().serQueryPorts(list, devID, filter, custID);
  return list;
}

TEST_F(TSerFixture, EmptyListHoldsNoneAndTheCallersDevice) {
  EXPECT_EQ(query("", ToolFilter), QStringList{"NONE"});
  EXPECT_EQ(query("NONE", ToolFilter), QStringList{"NONE"});
  EXPECT_EQ(query("USB:[LAST]", ToolFilter), (QStringList{"NONE", "USB:[LAST]"}));
}

TEST_F(TSerFixture, EntryFormat) {
  backend->add("FT5XK0AB", "FT230X Basic UART", 7);
  backend->add("NODESC", "", 12);
  backend->add("NOCOM", "TMV-480Z", 0);
  backend->add("HIGHCOM", "TMV-480Z", 257);
  EXPECT_EQ(query("", ToolFilter),
            (QStringList{"NONE", "USB:[FT5XK0AB] FT230X Basic UART {COM7}", "USB:[NODESC] {COM12}",
                         "USB:[NOCOM] TMV-480Z", "USB:[HIGHCOM] TMV-480Z"}));
}

TEST_F(TSerFixture, FilterBitsDecideByLastMatchingRule) {
  const std::vector<std::pair<QString, QString>> devices{{"S1", "FT230X Basic UART"},
                                                         {"S2", "Walrus ICSP"},
                                                         {"S3", "RM CANview-USB"},
                                                         {"S4", "unknown thing"},
                                                         {"S5", "RM CANview-USB pelican"}, // later rule wins
                                                         {"S6", "Acme Probe"}};
  for (const auto &[serial, description] : devices)
    backend->add(serial, description);
  struct TCase {
    int32_t filter;
    QString custID;
    std::vector<int> listed; // indexes into devices
  };
  const std::vector<TCase> cases{
      {0x002, "", {0}},
      {0x004, "", {1}},
      {0x080, "", {2}},
      {0x400, "", {3, 5}}, // every device no named rule decides
      {0x010, "", {4}},
      {0x480, "", {2, 3, 5}},
      {0x200, "acme", {5}},
      {0x400, "acme", {3}}, // the customer rule decides, its bit is clear
      {0x200, "", {}},      // no customer text: the bit alone lists nothing
      {0x101, "", {}},      // system ports only; bit 8 means nothing
      {ToolFilter, "", {0, 1, 2, 3, 4, 5}},
  };
  for (const TCase &c : cases) {
    QStringList expected{"NONE"};
    for (int i : c.listed)
      expected.append("USB:[" + devices[size_t(i)].first + "] " + devices[size_t(i)].second);
    QStringList got = query("", c.filter, c.custID);
    // System ports of the machine running the test are not under test here.
    got.removeIf([](const QString &entry) { return entry.startsWith('/'); });
    EXPECT_EQ(got, expected) << "filter " << c.filter << " custID " << qPrintable(c.custID);
  }
}

TEST_F(TSerFixture, OpenPortFollowsNoneAndIsListedOnce) {
  backend->add("P1", "FT230X Basic UART");
  ASSERT_TRUE(SER().serOpen("usb:[P1]", 0, 500000, 8, 1, 0, 100, 1, 1));
  EXPECT_EQ(query("usb:[P1]", 0x002), (QStringList{"NONE", "usb:[P1]", "USB:[P1] FT230X Basic UART"}));
}

TEST_F(TSerFixture, FirstBackendWinsForASerial) {
  auto second = std::make_shared<TFakeBackend>();
  second->add("DUP", "from the second");
  second->add("OWN", "only second");
  backend->add("DUP", "from the first");
  FTDI_RegisterBackend(second);
  EXPECT_EQ(query("", 0x400), (QStringList{"NONE", "USB:[DUP] from the first", "USB:[OWN] only second"}));
}

TEST_F(TSerFixture, IndexAndNameLookups) {
  const QStringList list{"NONE", "USB:[AB12] FT230X Basic UART", "/dev/ttyUSB0"};
  struct TCase {
    int32_t index;
    QString name;
  };
  for (const TCase &c : std::vector<TCase>{
           {0, "NONE"}, {1, "USB:[AB12] FT230X BASIC UART"}, {2, "/DEV/TTYUSB0"}, {-1, ""}, {3, ""}})
    EXPECT_EQ(SER().serIndexToInterfaceName(c.index, list), c.name) << c.index;

  EXPECT_EQ(SER().serInterfaceNameToIndex("usb:[ab12] ft230x basic uart", list), 1);
  EXPECT_EQ(SER().serInterfaceNameToIndex("none", list), 0);
  EXPECT_EQ(SER().serInterfaceNameToIndex("usb:[ab12]", list), -1);
  EXPECT_EQ(SER().serInterfaceNameToIndex("", list), -1);
}

TEST_F(TSerFixture, QueryTurnsErrorBoxesOff) {
  EXPECT_TRUE(SER().d2xx().showErrors);
  query("", 0x001);
  EXPECT_TRUE(SER().d2xx().showErrors); // no adapter enumeration
  query("", ToolFilter);
  EXPECT_FALSE(SER().d2xx().showErrors);
}
} // namespace
