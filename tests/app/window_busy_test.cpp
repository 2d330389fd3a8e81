#include "window_fixture.h"

#include "device/frame_protocol.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>

namespace {
const char *const jobMenus[] = {"MM_Language", "MM_Dataset", "MM_Firmware", "MM_Help"};

// Runs once the wait at the end of busy mode has started.
void whileWaitingForOk(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

TEST_F(WindowTest, BusyModeShowsTheJobThenWaitsForOk) {
  UI_SetBusy(true);
  JOB_Log(QStringLiteral("step one"));
  auto *abort = child<QPushButton>("BTN_Abort");
  EXPECT_TRUE(child<QWidget>("MMO_FirmLog")->isVisible());
  EXPECT_TRUE(child<QWidget>("PB_Flash")->isVisible());
  EXPECT_FALSE(child<QWidget>("IMG_DotMatrix")->isVisible());
  EXPECT_FALSE(child<QWidget>("PNL_Keys")->isVisible());
  EXPECT_FALSE(child<QWidget>("BTN_PicUpdate")->isVisible());
  EXPECT_TRUE(abort->isVisible());
  EXPECT_EQ(abort->text(), QStringLiteral("ABORT"));
  EXPECT_EQ(child<QPlainTextEdit>("MMO_FirmLog")->toPlainText(), QStringLiteral("step one"));
  EXPECT_FALSE(menuEnabled("MM_File"));
  for (const char *menu : jobMenus)
    EXPECT_FALSE(menuEnabled(menu)) << menu;

  bool sawOk = false;
  whileWaitingForOk([&] {
    sawOk = abort->text() == QStringLiteral("OK") && abort->isVisible() && form->focusWidget() == abort;
    EXPECT_FALSE(child<QWidget>("PB_Flash")->isVisible());
    EXPECT_TRUE(child<QWidget>("MMO_FirmLog")->isVisible());
    EXPECT_TRUE(menuEnabled("MM_File"));
    abort->click();
  });
  UI_SetBusy(false);
  EXPECT_TRUE(sawOk);
  EXPECT_TRUE(child<QWidget>("IMG_DotMatrix")->isVisible());
  EXPECT_TRUE(child<QWidget>("PNL_Keys")->isVisible());
  EXPECT_FALSE(child<QWidget>("MMO_FirmLog")->isVisible());
  EXPECT_FALSE(abort->isVisible());
  EXPECT_TRUE(child<QWidget>("BTN_PicUpdate")->isVisible());
  EXPECT_FALSE(UI_Busy());
}

// ABORT asks a stop and says what it leaves; the menus stay off, and the
// result still waits for OK.
TEST_F(WindowTest, AbortAsksAStopAndTheResultStillWaitsForOk) {
  UI_SetBusy(true);
  auto *abort = child<QPushButton>("BTN_Abort");
  abort->click();
  EXPECT_TRUE(JOB_StopAsked());
  EXPECT_FALSE(abort->isEnabled());
  EXPECT_EQ(abort->text(), QStringLiteral("STOPPING\u2026"));
  EXPECT_TRUE(child<QPlainTextEdit>("MMO_FirmLog")->toPlainText().contains(QStringLiteral("Stopping")));
  for (const char *menu : jobMenus) {
    EXPECT_FALSE(menuEnabled(menu)) << menu;
    EXPECT_FALSE(child<QMenu>(menu)->isEnabled()) << menu << " drawn as it behaves";
  }
  JOB_Log(QStringLiteral("result:FAIL"));
  bool okShown = false;
  whileWaitingForOk([&] {
    okShown = abort->text() == QStringLiteral("OK") && abort->isEnabled() &&
              child<QPlainTextEdit>("MMO_FirmLog")->toPlainText().contains(QStringLiteral("result:FAIL"));
    abort->click();
  });
  UI_SetBusy(false);
  EXPECT_TRUE(okShown);
  EXPECT_FALSE(abort->isVisible());
  EXPECT_FALSE(JOB_StopAsked());
}

TEST_F(WindowTest, MenusComeBackWhenTheJobEndsWithoutOk) {
  UI_SetBusy(true);
  whileWaitingForOk([] { UI_SetAbortFlag(); }); // the port went away
  UI_SetBusy(false);
  for (const char *menu : jobMenus)
    EXPECT_TRUE(menuEnabled(menu)) << menu;
  EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("MM_FrameLogging"))->isEnabled());
}

TEST_F(WindowTest, OnlyTheOutermostProgressSpanMovesTheBar) {
  auto *bar = child<QProgressBar>("PB_Flash");
  EXPECT_EQ(bar->palette().color(QPalette::Highlight), QColor(253, 220, 30));
  PRG_Begin(QStringLiteral("outer"), 0, 500);
  PRG_Step(100);
  PRG_Begin(QStringLiteral("inner"), 0, 10);
  PRG_Step(5);
  EXPECT_EQ(bar->maximum(), 500);
  EXPECT_EQ(bar->value(), 100);
  PRG_End();
  EXPECT_EQ(bar->value(), 100);
  PRG_EndAll();
  EXPECT_EQ(bar->value(), 500);
}

TEST_F(WindowTest, HiddenEntryKeepsItsShortcut) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const bool before = DEV().frameLogging;
  QTest::keyClick(form.get(), Qt::Key_F9);
  EXPECT_NE(DEV().frameLogging, before);
  QTest::keyClick(form.get(), Qt::Key_F9);
  EXPECT_EQ(DEV().frameLogging, before);
}

TEST_F(WindowTest, DropThatYieldsNoFilePlaysWoing) {
  QTemporaryDir emptyFolder;
  const QString items[] = {emptyFolder.path(), emptyFolder.filePath(QStringLiteral("missing.txt"))};
  for (const QString &item : items) {
    form->played.clear();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(item)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    form->dropEvent(&drop);
    EXPECT_EQ(form->played, std::vector<int>{SND_NothingDropped}) << qPrintable(item);
  }
}
} // namespace
