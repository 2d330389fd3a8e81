// Which adapter the supervisor opens: the configured device when it is
// listed, else the first adapter whose description is exactly "TMV-480Z".
#include "device/link_supervisor.h"
#include "foundation/log.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct TPortChoiceCase {
  const char *name;
  std::vector<SimAdapterName> adapters; // in the driver's order
  const char *configured;
  const char *opened; // empty: nothing opened
};
void PrintTo(const TPortChoiceCase &c, std::ostream *out) { *out << c.name; }

SimAdapterName adapterName(const char *serial, const char *description, int com = 0) {
  return {QString::fromLatin1(serial), com, QString::fromLatin1(description)};
}

class LinkChoosePort : public ::testing::TestWithParam<TPortChoiceCase> {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    ASSERT_TRUE(logDir.isValid());
    LOG_SetFileName(logDir.filePath(QStringLiteral("protocol.log")));
    SER_Reset();
    LINK_ResetForTests();
    for (const SimAdapterName &name : GetParam().adapters)
      backend->add(std::make_shared<SimAdapter>(SimClock::manual()), name);
    FTDI_RegisterBackend(backend);
  }
  void TearDown() override {
    SER_Reset();
    LINK_ResetForTests();
    LOG_SetFileName({});
  }
  QTemporaryDir logDir;
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
};

TEST_P(LinkChoosePort, OpensTheChosenAdapter) {
  const TPortChoiceCase &c = GetParam();
  LINK_SetConfiguredDevice(QString::fromLatin1(c.configured));
  LINK_ChoosePort();
  const QString opened = QString::fromLatin1(c.opened);
  EXPECT_EQ(SER().serGetCurrentDevice(), opened);
  EXPECT_EQ(SER().serValid(), !opened.isEmpty());
  // The configured name follows the attempt.
  EXPECT_EQ(LINK_ConfiguredDevice(), opened);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LinkChoosePort,
    ::testing::Values(
        TPortChoiceCase{"ByDescription",
                        {adapterName("A1", "FT230X Basic UART"), adapterName("B2", "TMV-480Z")},
                        "",
                        "USB:[B2] TMV-480Z"},
        TPortChoiceCase{"FirstOfTwoWins",
                        {adapterName("A1", "TMV-480Z"), adapterName("B2", "TMV-480Z")},
                        "",
                        "USB:[A1] TMV-480Z"},
        TPortChoiceCase{"ComSuffixDoesNotMatch",
                        {adapterName("A1", "TMV-480Z", 7), adapterName("B2", "TMV-480Z")},
                        "",
                        "USB:[B2] TMV-480Z"},
        TPortChoiceCase{"LongerDescriptionDoesNotMatch",
                        {adapterName("A1", "TMV-480Z tester"), adapterName("B2", "old TMV-480Z")},
                        "",
                        ""},
        TPortChoiceCase{"ConfiguredUsedDirectly",
                        {adapterName("A1", "TMV-480Z"), adapterName("B2", "FT230X Basic UART")},
                        "usb:[b2] ft230x basic uart",
                        "USB:[B2] FT230X Basic UART"},
        TPortChoiceCase{
            "ConfiguredNoneSearches", {adapterName("B2", "TMV-480Z")}, "NONE", "USB:[B2] TMV-480Z"},
        TPortChoiceCase{"NoAdapter", {}, "", ""}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(LinkChoosePortRetry, AStaleNameIsFollowedByTheSearch) {
  qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
  SER_Reset();
  LINK_ResetForTests();
  auto backend = std::make_shared<SimInprocBackend>();
  backend->add(std::make_shared<SimAdapter>(SimClock::manual()), adapterName("B2", "TMV-480Z"));
  FTDI_RegisterBackend(backend);
  LINK_SetConfiguredDevice(QStringLiteral("USB:[GONE] TMV-480Z"));
  LINK_ChoosePort();
  EXPECT_FALSE(SER().serValid());
  LINK_ChoosePort();
  EXPECT_EQ(SER().serGetCurrentDevice(), QStringLiteral("USB:[B2] TMV-480Z"));
  SER_Reset();
  LINK_ResetForTests();
}
} // namespace
