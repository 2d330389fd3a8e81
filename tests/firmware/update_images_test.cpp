// Which images an update writes where: the build's test images only into
// a simulated instrument, the maker's files anywhere, and Microchip's
// executive named at run time.
#include "update_fixture.h"

#include "firmware/executive_path.h"
#include "foundation/textfile.h"

namespace {
class UpdateImages : public TUpdateFixture {
protected:
  // The same simulated instrument behind an adapter that says it is
  // hardware.
  void reopenAsHardware() {
    SER().serClose();
    backend->presentAsHardware(true);
    ASSERT_TRUE(
        SER().serOpen(QStringLiteral("USB:[SIM48001]"), 0, 500000, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1));
    ASSERT_FALSE(SER().serIsSimulated());
  }
  void selectEmbedded() {
    FW_ResetSelectionForTests();
    FW_InitResources();
    image.clear();
    RES_LoadText(QStringLiteral("FIRMWARE"), &image);
  }
  QString writeEmbeddedExecutive() {
    FW_InitResources();
    QStringList lines;
    EXPECT_TRUE(RES_LoadText(QStringLiteral("RIPE_10_000031"), &lines));
    const QString path = dir.filePath(QStringLiteral("executive.hex"));
    EXPECT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Ansi));
    return path;
  }
};

TEST_F(UpdateImages, TheEmbeddedTestFirmwareGoesOnlyIntoASimulatedInstrument) {
  ASSERT_TRUE(FW_EmbeddedFirmwareIsTestImage()) << "this build embeds the maker's firmware";
  reopenAsHardware();
  selectEmbedded();
  const TUPD_RESULT refused = updateFirmware();
  EXPECT_EQ(refused.code, UPD_E_TEST_IMAGE);
  EXPECT_TRUE(refused.message.contains(QStringLiteral("KORVANITE_FIRMWARE_HEX")))
      << refused.message.toStdString();
  EXPECT_EQ(runtime.bootStarts(), 0);
  EXPECT_EQ(runtime.state(), SimFlashRuntime::State::Application);
  EXPECT_EQ(adapter->instrument().identity().vers, QStringLiteral("G01.04"));

  setFlash("AllowTestImages", "1");
  const TUPD_RESULT allowed = updateFirmware();
  EXPECT_TRUE(allowed.ok) << allowed.code << " " << allowed.message.toStdString();
  EXPECT_EQ(differenceFromImage(), "");
}

TEST_F(UpdateImages, AFirmwareFileGoesIntoAnyInstrument) {
  reopenAsHardware();
  const TUPD_RESULT result = updateFirmware();
  EXPECT_TRUE(result.ok) << result.code << " " << result.message.toStdString();
  EXPECT_EQ(differenceFromImage(), "");
}

TEST_F(UpdateImages, TheStandInExecutiveIsNeverWrittenIntoARealPart) {
  ASSERT_TRUE(FW_EmbeddedExecutiveIsTestImage()) << "this build embeds Microchip's executive";
  blankPart();
  reopenAsHardware();
  const TUPD_RESULT refused = updateFirmware();
  EXPECT_EQ(refused.code, UPD_E_TEST_IMAGE);
  EXPECT_TRUE(refused.message.contains(QStringLiteral("EXECUTIVE"))) << refused.message.toStdString();
  EXPECT_FALSE(executiveInstalled());

  // Named at run time, the executive is the technician's own file.
  setFlash("ExecutiveFile", writeEmbeddedExecutive().toUtf8().constData());
  EXPECT_TRUE(FW_ExecutiveSource().description().startsWith(QStringLiteral("file ")));
  const TUPD_RESULT written = updateFirmware();
  EXPECT_TRUE(written.ok) << written.code << " " << written.message.toStdString();
  EXPECT_EQ(written.mode, QStringLiteral("PRIME"));
  EXPECT_TRUE(executiveInstalled());
  EXPECT_EQ(differenceFromExecutive(), "");
}

TEST_F(UpdateImages, AnExecutiveFileThatIsNoExecutiveStopsBeforeTheFirstErase) {
  blankPart();
  const QString path = dir.filePath(QStringLiteral("not-an-executive.hex"));
  ASSERT_TRUE(TXT_WriteFile(path, image, TTextEncoding::Ansi));
  setFlash("ExecutiveFile", path.toUtf8().constData());
  chip.memory().poke(0x1000, 0x123456);
  const TUPD_RESULT result = updateFirmware();
  EXPECT_EQ(result.code, UPD_E_EXECUTIVE);
  EXPECT_FALSE(shell.lines.filter(QStringLiteral("no programming executive")).isEmpty())
      << shell.lines.join('\n').toStdString();
  EXPECT_EQ(chip.memory().read(0x1000), 0x123456u);
}
} // namespace
