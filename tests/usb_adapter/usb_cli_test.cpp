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

// The adapter timed where it is used, each change waited for and queued:
// each of its transfers takes half a millisecond here, and the instrument
// never sees reset or a clock edge.
TEST_F(UsbCli, DoctorMeasureTimesTheTransfersAndLeavesTheInstrumentRunning) {
  usb->chip->setControlDelay(std::chrono::microseconds(500));
  const uint8_t maskBefore = adapter->lineState().bitMask;

  const TRun run = runCli({QStringLiteral("doctor"), QStringLiteral("--measure")}, env);

  ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.constLast(), QStringLiteral("result=OK"));
  const auto figure = [&lines](const QString &key) {
    for (const QString &line : lines)
      if (const qsizetype at = line.indexOf(key); at >= 0)
        return line.mid(at + key.size()).section(' ', 0, 0).toDouble();
    return -1.0;
  };
  EXPECT_GE(figure(QStringLiteral("ms per write=")), 0.5) << run.out.toStdString();
  EXPECT_GE(figure(QStringLiteral("ms per read=")), 0.5) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("queued cbus writes=1000 window=8 ms per write=")))
      << run.out.toStdString();
  for (const char *mode : {"RECOVERY", "PRIME", "IMAGE CHECK", "READ"})
    EXPECT_TRUE(run.out.contains(QStringLiteral("estimate %1: transfers=").arg(QLatin1String(mode))))
        << run.out.toStdString();

  int writes = 0;
  for (const SimUsbSetup &r : usb->chip->requests()) {
    if (r.request != FTDI_SetBitMode || (r.value >> 8) != 0x20)
      continue;
    ++writes;
    const auto mask = uint8_t(r.value);
    EXPECT_EQ(mask & 0x01, 0) << "reset held at write " << writes;
    EXPECT_EQ(mask & 0x66, maskBefore & 0x66) << "PGC or PGD moved at write " << writes;
  }
  // Each way 1,000 changes and one that puts the mask found back.
  EXPECT_EQ(writes, 2 * 1001);
  EXPECT_EQ(usb->chip->requestCount(FTDI_ReadPins), 100);
  EXPECT_EQ(adapter->lineState().bitMask, maskBefore);
  EXPECT_EQ(part.icspEntries(), 0);
  EXPECT_EQ(part.mode(), Pic24Target::Mode::Run);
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
