// The window driven by the link supervisor against the simulated instrument
// behind the in-process adapter, as the 100 ms timer would drive it.
#include "app/shape_widget.h"
#include "app/wrap_button.h"
#include "device/display_render.h"
#include "device/frame_protocol.h"
#include "device/link_supervisor.h"
#include "firmware/firmware_selection.h"
#include "foundation/log.h"
#include "foundation/tick.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "test_firmware_image.h"
#include "window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
class WindowInstrumentTest : public WindowTest {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    ASSERT_TRUE(dir.isValid());
    LOG_SetFileName(dir.filePath(QStringLiteral("protocol.log")));
    SER_Reset();
    DEV_ResetState();
    FW_ResetSelectionForTests();
    LINK_ResetForTests();
    SYS_SetTickSource([clock = clock] { return uint32_t(clock->nowMs()); });
    SimIdentity identity = adapter->instrument().identity();
    identity.vers = QStringLiteral("G01.04");
    adapter->instrument().setIdentity(identity);
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    FTDI_UnregisterBackend(backend);
    SER_Reset();
    SYS_SetTickSource({});
    LINK_ResetForTests();
    FW_ResetSelectionForTests();
    DEV_ResetState();
    LOG_SetFileName({});
  }
  void ticks(int count) {
    for (int i = 0; i < count; ++i) {
      LINK_Supervise();
      clock->advance(100);
    }
  }
  QString text(const char *label) const { return child<QLabel>(label)->text(); }
  QString updateCaption() const { return child<TWrapButton>("BTN_PicUpdate")->caption(); }
  void drop(const QString &path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    form->dropEvent(&event);
  }

  QTemporaryDir dir;
  std::shared_ptr<SimClock> clock = SimClock::manual(100000);
  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>(clock);
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
};

TEST_F(WindowInstrumentTest, ShowsTheInstrumentMirrorsItsDisplayAndPressesItsKeys) {
  ticks(3);
  EXPECT_EQ(text("LB_Device"), SimAdapterName{}.serial);
  EXPECT_EQ(child<TShape>("SHP_Device")->fill(), QColor(0, 255, 0));
  EXPECT_EQ(text("LB_DevVer"), QStringLiteral("G01.04"));
  EXPECT_EQ(text("LB_DevPrj"), adapter->instrument().identity().proj);
  EXPECT_EQ(child<TShape>("SHP_PwrLED")->fill(), QColor(0, 255, 0));
  // The embedded firmware (G01.05) is newer than the instrument's.
  EXPECT_TRUE(updateCaption().startsWith(QStringLiteral("UPGRADE"))) << qPrintable(updateCaption());
  EXPECT_TRUE(child<QPushButton>("BTN_PicUpdate")->isEnabled());

  // The picture on screen is the simulator's text, drawn dot by dot.
  LINK_Supervise();
  QImage expected = DSP_BlankImage();
  DSP_Render(adapter->instrument().frontPanel().displayReply(adapter->instrument().identity()), expected);
  const QImage shown =
      child<QLabel>("IMG_DotMatrix")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, expected.convertToFormat(QImage::Format_RGB32));

  // Holding the up key with the mouse reaches the instrument, then one release frame.
  QTest::mousePress(child<QWidget>("SHP_KeyT1"), Qt::LeftButton);
  ticks(2);
  QTest::mouseRelease(child<QWidget>("SHP_KeyT1"), Qt::LeftButton);
  ticks(2);
  EXPECT_EQ(adapter->instrument().frontPanel().keyFrames(), (std::vector<uint8_t>{0x02, 0x02, 0x00}));
}

TEST_F(WindowInstrumentTest, AClickShorterThanATickStillReachesTheInstrument) {
  ticks(3);
  ASSERT_EQ(adapter->instrument().frontPanel().screen(), SimFrontPanel::Screen::Main);
  // A 10 ms click on Ok falls between two panel exchanges.
  QTest::mousePress(child<QWidget>("LB_KeyT2"), Qt::LeftButton);
  clock->advance(10);
  QTest::mouseRelease(child<QWidget>("LB_KeyT2"), Qt::LeftButton);
  ticks(2);
  EXPECT_EQ(adapter->instrument().frontPanel().keyFrames(), (std::vector<uint8_t>{0x04, 0x00}));
  EXPECT_EQ(adapter->instrument().frontPanel().screen(), SimFrontPanel::Screen::Menu);
}

TEST_F(WindowInstrumentTest, DroppedNewerFirmwareChangesTheOfferAndUnpluggingClearsThePanel) {
  ticks(3);
  const QString file = dir.filePath(QStringLiteral("TMV480Z_FIRMWARE_G09.txt"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const std::string &line : TESTFW_HexLines({"G09.00", "0900CA9748000000000040E626CE"}))
      out.write((line + "\r\n").c_str());
  }
  drop(file);
  EXPECT_EQ(updateCaption(), QStringLiteral("FLASH\nG09.00"));
  EXPECT_EQ(form->played, std::vector<int>({30, 30})); // import OK, drop done
  ticks(2);
  EXPECT_EQ(updateCaption(), QStringLiteral("UPGRADE\nG09.00"));

  adapter->setUnplugged(true);
  ticks(2);
  EXPECT_EQ(text("LB_Device"), QStringLiteral("no device"));
  EXPECT_EQ(child<TShape>("SHP_Device")->fill(), QColor(255, 0, 0));
  EXPECT_EQ(text("LB_DevVer"), QString());
  EXPECT_EQ(child<TShape>("SHP_SysLED")->fill(), QColor(192, 192, 192));
  EXPECT_FALSE(child<QPushButton>("BTN_PicUpdate")->isEnabled());
}
} // namespace
