// The supervisor against the simulated instrument, tick by tick: what the
// user sees in the side panel as the adapter and the instrument come and go.
#include "firmware/firmware_resource.h"
#include "firmware/link_hooks.h"
#include "foundation/resources.h"
#include "link_supervisor_fixture.h"

namespace {
const QColor red{255, 0, 0};
const QColor yellow{255, 255, 0};
const QColor lime{0, 255, 0};
const QColor silver{192, 192, 192};

class LinkSupervisor : public TLinkSupervisorFixture {
protected:
  void SetUp() override {
    TLinkSupervisorFixture::SetUp();
    // The instrument runs the firmware the tool carries.
    FW_InitResources();
    QStringList embedded;
    ASSERT_TRUE(RES_LoadText(QStringLiteral("FIRMWARE"), &embedded));
    ASSERT_TRUE(instrument().loadFirmware(embedded));
    LINK_Initialize(FW_LinkHooks());
  }
};

TEST_F(LinkSupervisor, StartShowsNoDeviceAndTheEmbeddedVersion) {
  const TPanelState &panel = PANEL();
  EXPECT_EQ(panel.deviceLabel, QStringLiteral("no device"));
  EXPECT_EQ(panel.deviceColour, red);
  EXPECT_FALSE(panel.captionsVisible);
  EXPECT_FALSE(panel.updateEnabled);
  EXPECT_EQ(panel.pwrLed, silver);
  EXPECT_NE(FW_Selection().fwVersion, QStringLiteral("?"));
  EXPECT_EQ(panel.updateCaption, "FLASH\r" + FW_Selection().fwVersion);
}

TEST_F(LinkSupervisor, OneTickConnectsIdentifiesAndMirrors) {
  LINK_Supervise();
  ASSERT_TRUE(portPresent());
  ASSERT_TRUE(devicePresent());
  EXPECT_EQ(LINK_ConfiguredDevice(), QStringLiteral("USB:[SIM48001] TMV-480Z"));
  EXPECT_EQ(adapter->lineState().baud, 500000);

  const SimIdentity identity = instrument().identity();
  const TPanelState &panel = PANEL();
  EXPECT_EQ(panel.deviceLabel, QStringLiteral("SIM48001"));
  EXPECT_EQ(panel.deviceColour, lime);
  EXPECT_TRUE(panel.captionsVisible);
  EXPECT_TRUE(panel.updateAreaVisible);
  EXPECT_TRUE(panel.updateEnabled);
  EXPECT_EQ(panel.pwrLed, lime);
  EXPECT_EQ(panel.devType, QStringLiteral("TMV-480Z-TMV-480Z-STD-4800123"));
  EXPECT_EQ(panel.devSer, QStringLiteral("4800123"));
  EXPECT_EQ(panel.devPrj, identity.proj);
  EXPECT_EQ(panel.devPcb, identity.pcbID);
  EXPECT_EQ(panel.devOpt, identity.featCOD);
  EXPECT_EQ(panel.devPrd, QStringLiteral("2021.06"));
  EXPECT_FALSE(panel.devHrs.isEmpty());
  EXPECT_TRUE(panel.devVerHint.startsWith(QStringLiteral("BUILD:")));
  // Same firmware, same build: nothing newer to offer.
  EXPECT_EQ(panel.devVer, FW_Selection().fwVersion);
  EXPECT_EQ(panel.devVerColour, QColor(0, 178, 0));
  EXPECT_TRUE(panel.devVerBold);
  EXPECT_EQ(panel.updateCaption, "FLASH\r" + FW_Selection().fwVersion);
  EXPECT_FALSE(panel.updateColour.isValid());
  // The panel exchange ran in the same tick: the simulator's display is shown.
  EXPECT_NE(panel.display, DSP_BlankImage());
  EXPECT_EQ(instrument().framesReceived(0x19, 0x0100), 1);
  EXPECT_EQ(panel.sysLed, lime);
}

TEST_F(LinkSupervisor, UnpluggingClearsThePanelAndReplugReconnects) {
  LINK_Supervise();
  ASSERT_TRUE(devicePresent());
  adapter->setUnplugged(true);
  LINK_Supervise();
  EXPECT_FALSE(portPresent());
  EXPECT_FALSE(devicePresent());
  const TPanelState &panel = PANEL();
  EXPECT_EQ(panel.deviceLabel, QStringLiteral("no device"));
  EXPECT_EQ(panel.deviceColour, red);
  EXPECT_EQ(panel.sysLed, silver);
  EXPECT_EQ(panel.pwrLed, silver);
  EXPECT_FALSE(panel.updateEnabled);
  EXPECT_FALSE(panel.captionsVisible);
  EXPECT_FALSE(panel.updateAreaVisible);
  for (const QString *text : {&panel.devType, &panel.devSer, &panel.devVer, &panel.devPcb, &panel.devPrj,
                              &panel.devPrd, &panel.devOpt, &panel.devHrs, &panel.devVerHint})
    EXPECT_TRUE(text->isEmpty()) << qPrintable(*text);
  EXPECT_EQ(panel.display, DSP_BlankImage());
  // A lost port no longer presses OK: it ends only the wait after a job that
  // did not fail (the window tests show both).
  EXPECT_FALSE(UI_AbortFlag());

  LINK_Supervise(); // the stale name fails and is forgotten
  EXPECT_FALSE(portPresent());
  adapter->setUnplugged(false);
  LINK_Supervise();
  EXPECT_TRUE(devicePresent());
  EXPECT_EQ(PANEL().deviceColour, lime);
}

TEST_F(LinkSupervisor, SilentInstrumentLeavesThePortYellow) {
  SimFaults faults;
  faults.silence = true;
  instrument().setFaults(faults);
  LINK_Supervise();
  LINK_Supervise();
  EXPECT_TRUE(portPresent());
  EXPECT_FALSE(devicePresent());
  const TPanelState &panel = PANEL();
  EXPECT_EQ(panel.deviceLabel, QStringLiteral("SIM48001"));
  EXPECT_EQ(panel.deviceColour, yellow);
  EXPECT_FALSE(panel.captionsVisible);
  EXPECT_TRUE(panel.updateEnabled);
  EXPECT_EQ(instrument().framesReceived(0x2E), 2);
  EXPECT_EQ(instrument().framesReceived(0x16, 0x0200), 0);

  instrument().setFaults({});
  LINK_Supervise();
  EXPECT_TRUE(devicePresent());
}

TEST_F(LinkSupervisor, RefusedIdentityKeepsTheDeviceAbsent) {
  SimIdentity identity = instrument().identity();
  identity.vers.clear();
  instrument().setIdentity(identity);
  LINK_Supervise();
  LINK_Supervise();
  EXPECT_FALSE(devicePresent());
  EXPECT_EQ(instrument().framesReceived(0x16, 0x0200), 2);
  EXPECT_TRUE(PANEL().devPrj.isEmpty());
  EXPECT_EQ(PANEL().deviceColour, yellow);
}

TEST_F(LinkSupervisor, BusyModePausesTheLinkCheck) {
  LINK_Supervise();
  ASSERT_TRUE(devicePresent());
  UI_SetBusy(true);
  EXPECT_FALSE(devicePresent());
  EXPECT_TRUE(PANEL().devPrj.isEmpty());
  const int checks = instrument().framesReceived(0x2E);
  LINK_Supervise();
  EXPECT_EQ(instrument().framesReceived(0x2E), checks);
  EXPECT_TRUE(portPresent());
}

TEST_F(LinkSupervisor, HeldKeysReachTheInstrumentOncePerTickThenOneRelease) {
  LINK_Supervise();
  KEY_SetHeld(2, true); // Ok opens the menu
  LINK_Supervise();
  KEY_SetHeld(2, false);
  LINK_Supervise();
  LINK_Supervise();
  EXPECT_EQ(instrument().frontPanel().keyFrames(), (std::vector<uint8_t>{0x04, 0x00}));
  EXPECT_EQ(instrument().frontPanel().screen(), SimFrontPanel::Screen::Menu);
}

TEST_F(LinkSupervisor, VersionLabelClickShowsTheBuildHint) {
  LINK_VersionLabelClicked();
  EXPECT_TRUE(shell.infoBoxes.isEmpty());
  LINK_Supervise();
  LINK_VersionLabelClicked();
  EXPECT_EQ(shell.infoBoxes, QStringList{PANEL().devVerHint});
}
} // namespace
