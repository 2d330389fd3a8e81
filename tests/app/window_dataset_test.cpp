// The Dataset menu against the simulated instrument: each entry runs its job
// in busy mode with memo, progress and result, then waits for OK.
#include "core/core_reset.h"
#include "core/core_start.h"
#include "device/link_supervisor.h"
#include "foundation/facts.h"
#include "inproc/sim_inproc_backend.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
class WindowDatasetTest : public WindowTest {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    ASSERT_TRUE(dir.isValid());
    CORE_ResetForTests();
    CORE_Start(TCoreFrontEnd::Window, dir.filePath(QStringLiteral("Korvanite")));
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
    WindowTest::SetUp();
    supervise();
    // Presses OK once the job waits for it, noting what the window shows then.
    // A pressed OK is disabled until the job has ended; the timer may fire
    // again in between and must not note the window a second time.
    QObject::connect(&okPresser, &QTimer::timeout, [this] {
      auto *ok = child<QPushButton>("BTN_Abort");
      if (!UI_Busy() || !ok->isVisible() || !ok->isEnabled() || ok->text() != QStringLiteral("OK"))
        return;
      memoAtOk = child<QPlainTextEdit>("MMO_FirmLog")->toPlainText().split(u'\n');
      const auto *bar = child<QProgressBar>("PB_Flash");
      progressAtOk = bar->value() == bar->maximum() && bar->maximum() > 1;
      menusOffAtOk = !menuEnabled("MM_Dataset");
      ok->click();
    });
    okPresser.start(5);
  }
  void TearDown() override {
    okPresser.stop();
    WindowTest::TearDown();
    FTDI_UnregisterBackend(backend);
    CORE_ResetForTests();
  }
  // The timer's work: a job's busy mode leaves the instrument to be found again.
  void supervise() {
    for (int i = 0; i < 3; ++i)
      LINK_Supervise();
    ASSERT_EQ(LINK_DeviceMonitor().state, LINK_Present);
  }
  void trigger(const char *entry) { child<QAction>(entry)->trigger(); }
  // Answers the next file-open dialog with file, or cancels it when empty.
  void answerDialog(const QString &file) {
    QTimer::singleShot(0, [this, file] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialogTitle = dialog->windowTitle();
      dialogFilters = dialog->nameFilters();
      dialogFolder = dialog->directory().absolutePath();
      if (file.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->selectFile(file);
      QMetaObject::invokeMethod(dialog, "accept");
    });
  }
  SimParameterSet &set() { return adapter->instrument().parameters(); }

  QTemporaryDir dir;
  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>();
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
  QTimer okPresser;
  QStringList memoAtOk;
  bool progressAtOk = false;
  bool menusOffAtOk = false;
  QString dialogTitle;
  QStringList dialogFilters;
  QString dialogFolder;
};

TEST_F(WindowDatasetTest, ExportThenImportSettingsFromTheMenu) {
  trigger("MM_DatasetExport");
  EXPECT_EQ(memoAtOk.constFirst(), QStringLiteral("DATASET EXPORT..."));
  // The job's result line, the window's plain sentence, the duration.
  ASSERT_GE(memoAtOk.size(), 3);
  EXPECT_EQ(memoAtOk[memoAtOk.size() - 3], QStringLiteral("result:OK"));
  EXPECT_EQ(memoAtOk[memoAtOk.size() - 2], QStringLiteral("\u2192 Done: the job finished without errors."));
  EXPECT_TRUE(memoAtOk.constLast().startsWith(QStringLiteral("duration:")))
      << qPrintable(memoAtOk.constLast());
  EXPECT_TRUE(progressAtOk);
  EXPECT_TRUE(menusOffAtOk);
  EXPECT_EQ(form->played, (std::vector<int>{SND_Success, SND_Success}));
  const QStringList files = QDir(SYS_Facts().WorkFolder + QStringLiteral("Dataset")).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_FALSE(UI_Busy());
  EXPECT_TRUE(menuEnabled("MM_Dataset"));

  supervise();
  set().setValue(1200, 999);
  set().setValue(2100, 999);
  form->played.clear();
  memoAtOk.clear();
  answerDialog(SYS_Facts().WorkFolder + QStringLiteral("Dataset/") + files.constFirst());
  trigger("MM_DatasetImportSETUP");
  EXPECT_EQ(dialogTitle, QStringLiteral("Select file"));
  EXPECT_EQ(dialogFilters, QStringList{QStringLiteral("TMV480Z param files (TMV480Z_PRM_*.txt)")});
  EXPECT_EQ(QDir(dialogFolder), QDir(SYS_Facts().WorkFolder + QStringLiteral("Dataset")));
  EXPECT_EQ(memoAtOk.mid(0, 2),
            (QStringList{QStringLiteral("DATASET IMPORT..."), QStringLiteral("[setup data]")}));
  EXPECT_TRUE(memoAtOk.contains(QStringLiteral("result:OK"))) << qPrintable(memoAtOk.join(u'\n'));
  EXPECT_TRUE(progressAtOk);
  EXPECT_EQ(set().value(1200), 123);
  EXPECT_EQ(set().value(2100), 999) << "the sensor curve is not part of the settings";
  EXPECT_FALSE(UI_Busy());
  // The settings as they were before, saved beside the export and named in the memo.
  const QStringList after = QDir(SYS_Facts().WorkFolder + QStringLiteral("Dataset")).entryList(QDir::Files);
  ASSERT_EQ(after.size(), 2);
  const QString backup = after.constFirst() == files.constFirst() ? after.constLast() : after.constFirst();
  EXPECT_EQ(memoAtOk.filter(QStringLiteral("backup saved: \"")).size(), 1)
      << qPrintable(memoAtOk.join(u'\n'));
  EXPECT_TRUE(memoAtOk.filter(QStringLiteral("backup saved: \"")).constFirst().endsWith(backup + u'"'));
  EXPECT_TRUE(
      memoAtOk.contains(QStringLiteral("changed   line 6, PRM 1200 \"Temperature offset\": 999 -> 123")))
      << qPrintable(memoAtOk.join(u'\n'));
}

TEST_F(WindowDatasetTest, CancelledImportChangesNothing) {
  answerDialog({});
  trigger("MM_DatasetImportSENSOR");
  EXPECT_EQ(dialogTitle, QStringLiteral("Select file"));
  EXPECT_EQ(QDir(dialogFolder), QDir(SYS_Facts().WorkFolder)) << "no Dataset folder yet";
  EXPECT_TRUE(set().writtenCodes().empty());
  EXPECT_EQ(form->played, std::vector<int>{SND_Failure});
  EXPECT_FALSE(UI_Busy());
}
} // namespace
