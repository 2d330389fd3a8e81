// Help > Open log file hands the log to the desktop's opener; where no
// program takes it (no opener, or one that fails) the tool's own viewer
// shows it instead of nothing happening.
#include "foundation/log.h"
#include "window_fixture.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct TOpenerCase {
  const char *name;
  const char *script; // the xdg-open found on PATH; null: none
  bool viewerShown;
};
void PrintTo(const TOpenerCase &c, std::ostream *out) { *out << c.name; }

class LogViewer : public WindowTest, public ::testing::WithParamInterface<TOpenerCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    savedPath = qgetenv("PATH");
    savedLog = LOG_FileName();
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    qputenv("PATH", savedPath);
    LOG_SetFileName(savedLog);
  }
  QTemporaryDir dir;
  QByteArray savedPath;
  QString savedLog;
};

TEST_P(LogViewer, ShownByTheToolWhenNoProgramTakesTheLog) {
  const TOpenerCase &c = GetParam();
  const QString opened = dir.filePath(QStringLiteral("opened"));
  if (c.script != nullptr) {
    QFile opener(dir.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QByteArray("#!/bin/sh\n/usr/bin/touch '") + opened.toUtf8() + "'\n" + c.script + "\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  qputenv("PATH", dir.path().toUtf8());
  LOG_SetFileName(dir.filePath(QStringLiteral("run.log")));
  LOG_Write(QStringLiteral("a line of this run"));

  child<QAction>("MM_HelpOpenLogFile")->trigger();

  const auto viewer = [this] { return form->findChild<QDialog *>(QStringLiteral("DLG_LogViewer")); };
  if (c.viewerShown) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer() != nullptr; }, 5000));
    EXPECT_TRUE(viewer()->findChild<QPlainTextEdit *>()->toPlainText().contains(
        QStringLiteral("a line of this run")));
  } else {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 5000));
    QTest::qWait(300); // the opener's exit reaches the window
    EXPECT_EQ(viewer(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Openers, LogViewer,
                         ::testing::Values(TOpenerCase{"NoOpener", nullptr, true},
                                           TOpenerCase{"OpenerFails", "exit 3", true},
                                           TOpenerCase{"OpenerTakesIt", "exit 0", false}),
                         [](const auto &param) { return std::string(param.param.name); });
} // namespace
