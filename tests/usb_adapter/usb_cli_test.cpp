// korvanite-cli on the emulated FT232R: the child process finds the adapter
// through sysfs and drives it through libftdi, served by this process.
#include "cli/cli_run.h"
#include "pic24/pic24_target.h"
#include "usb_adapter.h"

#include <QTemporaryDir>

namespace {
class UsbCli : public ::testing::Test {
protected:
  void SetUp() override {
    adapter->setPinTarget(&part);
    USB_PlugIn(usb, adapter, SimUsbClients::AnyProcess);
    // Taken after the testbed exists: the child inherits where it is.
    env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVANITE_VIRTUAL_ADAPTERS"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
  }

  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>();
  Pic24Target part{PIC24_EP512GP806()};
  std::unique_ptr<TUsbAdapter> usb;
  QTemporaryDir home;
  QProcessEnvironment env;
};

TEST_F(UsbCli, PortsListsTheAdapterAsOpenable) {
  const TRun run = runCli({QStringLiteral("ports")}, env);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("USB:[SIM48001] TMV-480Z\n"
                                              "    serial: SIM48001   description: TMV-480Z\n"
                                              "    backend: libftdi1   node: /dev/bus/usb/001/002\n"
                                              "    open: yes   latency: unknown\n")))
      << run.out.toStdString();
  EXPECT_FALSE(adapter->isOpen()); // handed back
}

TEST_F(UsbCli, DoctorFindsTheAdapterOpenable) {
  const TRun run = runCli({QStringLiteral("doctor")}, env);
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("] adapters: 1 adapter(s), all can be opened")))
      << run.out.toStdString();
}

TEST_F(UsbCli, IdentifiesThePartInCircuitAndHandsThePinsBack) {
  part.executive().install();
  const TRun run = runCli({QStringLiteral("identify")}, env);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The running firmware's version and serial first, then the part.
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("firmware="))) << run.out.toStdString();
  EXPECT_TRUE(run.out.endsWith(QStringLiteral(
      "\npart=PIC24EP512GP806(A4)\nfamily=1\nexecutive=yes\nexecutive_version=3.1\nresult=OK\n")))
      << run.out.toStdString();
  const SimUsbCounters seen = usb->chip->counters();
  EXPECT_GT(seen.cbusWrites, 100);
  EXPECT_GT(seen.pinReads, 0);
  EXPECT_EQ(adapter->lineState().bitMask & 0xF0, 0) << "pins handed back as inputs";
  EXPECT_EQ(part.mode(), Pic24Target::Mode::Run);
}
} // namespace
