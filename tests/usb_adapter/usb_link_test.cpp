// The window's link, a parameter export and discovery through the libftdi
// backend on the emulated FT232R: what reaches the chip on the wire and
// what the user sees as it comes and goes.
#include "core/core_start.h"
#include "dataset/dataset_export.h"
#include "firmware/firmware_resource.h"
#include "firmware/link_hooks.h"
#include "firmware/link_supervisor_fixture.h"
#include "foundation/facts.h"
#include "foundation/resources.h"
#include "foundation/textfile.h"
#include "usb_adapter.h"

#include <algorithm>

namespace {
class UsbLink : public TLinkSupervisorFixture {
protected:
  void SetUp() override {
    TLinkSupervisorFixture::SetUp();
    // A settings file of its own: the link takes the latency timer from it.
    ASSERT_TRUE(settings.isValid());
    SYS_ResetForTests();
    SYS_Startup(settings.filePath(QStringLiteral("Korvanite")));
    FW_InitResources();
    QStringList embedded;
    ASSERT_TRUE(RES_LoadText(QStringLiteral("FIRMWARE"), &embedded));
    ASSERT_TRUE(instrument().loadFirmware(embedded));
    LINK_Initialize(FW_LinkHooks());
  }
  void TearDown() override {
    TLinkSupervisorFixture::TearDown();
    SYS_ResetForTests();
    usb.reset();
  }
  void plugIn() override { USB_PlugIn(usb, adapter); }

  SimFt232r &chip() { return *usb->chip; }
  // The last vendor request of this kind, as it crossed the wire.
  SimUsbSetup last(uint8_t request) {
    const std::vector<SimUsbSetup> all = chip().requests();
    const auto it = std::find_if(all.rbegin(), all.rend(),
                                 [request](const SimUsbSetup &s) { return s.request == request; });
    EXPECT_NE(it, all.rend()) << "no request " << int(request);
    return it == all.rend() ? SimUsbSetup{} : *it;
  }

  QTemporaryDir settings;
  std::unique_ptr<TUsbAdapter> usb;
};

// Presses OK at the end of a job.
class TFinishingShell : public TRecordingShell {
public:
  void busyChanged(TBusyPhase phase) override {
    if (phase == TBusyPhase::Finishing)
      UI_SetAbortFlag();
  }
};

TEST_F(UsbLink, DiscoveryFindsTheAdapterByDescriptionAndSerial) {
  const std::vector<TFtdiListedDevice> devices = FTDI_ListDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].info.serial, QStringLiteral("SIM48001"));
  EXPECT_EQ(devices[0].info.description, QStringLiteral("TMV-480Z"));
  EXPECT_EQ(devices[0].backend->name(), QStringLiteral("libftdi1"));
  EXPECT_TRUE(devices[0].info.systemPort.isEmpty()); // no kernel driver holds it
}

TEST_F(UsbLink, OneTickOpensAt500000SetsTheLatencyTimerAndIdentifies) {
  LINK_Supervise();
  ASSERT_TRUE(devicePresent());
  EXPECT_EQ(LINK_ConfiguredDevice(), QStringLiteral("USB:[SIM48001] TMV-480Z"));
  // 3 MBd / 6: the divisor an FT232R needs for 500000 baud.
  const SimUsbSetup baud = last(FTDI_SetBaudRate);
  EXPECT_EQ(baud.value, 6);
  EXPECT_EQ(baud.index, 0);
  EXPECT_EQ(SIM_Ft232rBaud(baud.value, baud.index), 500000);
  EXPECT_EQ(last(FTDI_SetLatencyTimer).value, 2);
  EXPECT_EQ(last(FTDI_SetData).value, 8); // 8 data bits, no parity, one stop bit
  const SimLineState line = adapter->lineState();
  EXPECT_EQ(line.baud, 500000);
  EXPECT_EQ(line.latencyMs, 2);
  EXPECT_EQ(PANEL().deviceLabel, QStringLiteral("SIM48001"));
  EXPECT_EQ(PANEL().devSer, QStringLiteral("4800123"));
  EXPECT_EQ(chip().counters().bulkInWithData > 0, true);
}

TEST_F(UsbLink, EachTimerTickPollsTheInstrumentOnce) {
  LINK_Supervise();
  ASSERT_TRUE(devicePresent());
  const int before = instrument().framesReceived(0x19, 0x0100);
  chip().clearLog();
  for (int tick = 0; tick < 10; ++tick) {
    clock->advance(100);
    LINK_Supervise();
  }
  EXPECT_TRUE(devicePresent());
  EXPECT_EQ(instrument().framesReceived(0x19, 0x0100) - before, 10);
  const SimUsbCounters seen = chip().counters();
  EXPECT_GE(seen.bulkOut, 10);
  EXPECT_GE(seen.bulkInWithData, 10);
}

TEST_F(UsbLink, UnpluggedTheLinkGoesAbsentAndAfterReplugItComesBack) {
  LINK_Supervise();
  ASSERT_TRUE(devicePresent());
  usb->testbed.unplug();
  LINK_Supervise();
  EXPECT_FALSE(portPresent());
  EXPECT_FALSE(devicePresent());
  EXPECT_EQ(PANEL().deviceLabel, QStringLiteral("no device"));
  EXPECT_TRUE(FTDI_ListDevices().empty());
  LINK_Supervise();

  usb->testbed.plug();
  LINK_Supervise();
  EXPECT_TRUE(devicePresent());
  EXPECT_EQ(PANEL().devSer, QStringLiteral("4800123"));
}

TEST_F(UsbLink, ParameterExportReadsTheWholeList) {
  LINK_Supervise();
  ASSERT_TRUE(devicePresent());
  CORE_ConnectDataset();
  TFinishingShell finishing;
  SHELL_Install(&finishing);
  QTemporaryDir out;
  chip().clearLog();

  const TDS_EXPORT_RESULT result = DS_ExportTo({true, true, true, true, false}, out.path());

  ASSERT_TRUE(result.ok);
  QStringList lines;
  ASSERT_TRUE(TXT_ReadFile(result.path, lines));
  const std::vector<SimParameter> all = instrument().parameters().parameters();
  const auto listed = std::count_if(all.begin(), all.end(),
                                    [](const SimParameter &p) { return p.code >= 1 && p.code <= 9999; });
  EXPECT_EQ(lines.size() - 2, listed);
  SHELL_Install(&shell);
}
} // namespace
