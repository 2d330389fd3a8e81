// The update button against the simulated instrument: the job runs in busy
// mode with memo, progress and result, OK ends it, and the side panel then
// shows the version just written.
#include "app/wrap_button.h"
#include "core/stop_words.h"
#include "device/frame_protocol.h"
#include "device/link_supervisor.h"
#include "device/panel_state.h"
#include "dictionary/dict_source.h"
#include "dictionary/dictionary.h"
#include "firmware/firmware_selection.h"
#include "firmware/run_record.h"
#include "flash/sim_flash_runtime.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "inproc/sim_inproc_backend.h"
#include "pic24/pic24_target.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"
#include "test_firmware_image.h"
#include "window_fixture.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUrl>
#include <algorithm>

namespace {
// The colour the memo shows a line in; invalid when the line is missing or
// in the memo's own text colour.
QColor lineColour(const QPlainTextEdit *memo, const QString &prefix) {
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
    if (!block.text().startsWith(prefix))
      continue;
    const QTextCharFormat look = block.begin().fragment().charFormat();
    return look.hasProperty(QTextFormat::ForegroundBrush) ? look.foreground().color() : QColor();
  }
  return {};
}

QStringList testImage(const std::string &version) {
  QStringList lines;
  for (const std::string &line : TESTFW_HexLines({version}))
    lines << QString::fromStdString(line);
  return lines;
}

class WindowUpdateTest : public WindowTest {
protected:
  void SetUp() override {
    qunsetenv("KORVANITE_VIRTUAL_ADAPTERS");
    ASSERT_TRUE(dir.isValid());
    LOG_SetFileName(dir.filePath(QStringLiteral("protocol.log")));
    SER_Reset();
    DEV_ResetState();
    PIC_Reset();
    FW_ResetSelectionForTests();
    LINK_ResetForTests();
    // The clock moves at every look: waits inside the job pass at once.
    SYS_SetTickSource([clock = clock] {
      clock->advance(1);
      return uint32_t(clock->nowMs());
    });
    ASSERT_TRUE(runtime.loadImage(testImage("G01.04")));
    adapter->setPinTarget(&runtime);
    backend->add(adapter);
    FTDI_RegisterBackend(backend);
    WindowTest::SetUp();
    PIC_Setup(&SER(), 0, 1, 2, 3, 0, 0);
  }
  void TearDown() override {
    WindowTest::TearDown();
    DICT_ResetForTests();
    FTDI_UnregisterBackend(backend);
    SER_Reset();
    PIC_Reset();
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
  void selectLanguage(const QString &language) {
    form->LANG_Initialize(DICT_Folder());
    for (qsizetype i = 0; i < DICT_List().size(); ++i)
      if (DICT_List()[i].split(STR_FieldSeparator).value(DICT_FieldLanguage) == language)
        form->LANG_SelectDictionary(int(i));
  }
  // Presses OK whenever the job waits for it.
  void pressOkAtTheEnd(QTimer &presser) {
    QObject::connect(&presser, &QTimer::timeout, [this] {
      auto *ok = child<QPushButton>("BTN_Abort");
      if (ok->text() == QStringLiteral("OK") && ok->isVisible() && ok->isEnabled())
        ok->click();
    });
    presser.start(20);
  }
  QStringList memoLines() const {
    return child<QPlainTextEdit>("MMO_FirmLog")->toPlainText().split(QLatin1Char('\n'));
  }

  QTemporaryDir dir;
  std::shared_ptr<SimClock> clock = SimClock::manual(100000);
  std::shared_ptr<SimAdapter> adapter = std::make_shared<SimAdapter>(clock);
  std::shared_ptr<SimInprocBackend> backend = std::make_shared<SimInprocBackend>();
  Pic24Target chip{PIC24_EP512GP806()};
  SimFlashRuntime runtime{adapter->instrument(), chip, clock};
};

TEST_F(WindowUpdateTest, UpdateButtonWritesTheFirmwareAndThePanelShowsTheNewVersion) {
  ticks(3);
  EXPECT_EQ(child<QLabel>("LB_DevVer")->text(), QStringLiteral("G01.04"));
  ASSERT_TRUE(child<QPushButton>("BTN_PicUpdate")->isEnabled());

  // Seen while the job waits for OK, then OK pressed.
  bool busyShown = false;
  int progressMaximum = 0;
  QTimer okPresser;
  QObject::connect(&okPresser, &QTimer::timeout, [&] {
    auto *abort = child<QPushButton>("BTN_Abort");
    // Only a waiting OK: a pressed one is disabled, and after the job the
    // button is hidden but keeps its text.
    if (abort->text() != QStringLiteral("OK") || !abort->isVisible() || !abort->isEnabled())
      return;
    busyShown = child<QPlainTextEdit>("MMO_FirmLog")->isVisible() &&
                !child<QWidget>("BTN_PicUpdate")->isVisible() && !menuEnabled("MM_Dataset");
    progressMaximum = child<QProgressBar>("PB_Flash")->maximum();
    abort->click();
  });
  okPresser.start(20);
  child<QPushButton>("BTN_PicUpdate")->click();
  okPresser.stop();

  EXPECT_TRUE(busyShown);
  EXPECT_GT(progressMaximum, 0);
  const QString memo = child<QPlainTextEdit>("MMO_FirmLog")->toPlainText();
  EXPECT_TRUE(memo.contains(QStringLiteral("MODE=<LIVE>"))) << memo.toStdString();
  EXPECT_TRUE(memo.contains(QStringLiteral("RESULT SUCCESS"))) << memo.toStdString();
  EXPECT_EQ(form->played.back(), 17);
  EXPECT_TRUE(child<QWidget>("BTN_PicUpdate")->isVisible());

  ticks(3);
  EXPECT_EQ(child<QLabel>("LB_DevVer")->text(), QStringLiteral("G01.05"));
  EXPECT_EQ(runtime.protocolErrors(), 0) << runtime.firstProtocolError();
}

TEST_F(WindowUpdateTest, AFailedUpdateKeepsMemoAndResultInViewAfterPortLossUntilOk) {
  ticks(3);
  ASSERT_TRUE(child<QPushButton>("BTN_PicUpdate")->isEnabled());
  // The boot loader stops answering in the middle of the rows.
  runtime.setFaults({.rowHangsAt = 3});

  // The job builds its memo.
  const auto memo = [this] { return form->findChild<QPlainTextEdit *>(QStringLiteral("MMO_FirmLog")); };
  auto *ok = child<QPushButton>("BTN_Abort");
  auto resultShown = [&] {
    return memo() != nullptr && memo()->isVisible() && ok->isVisible() && ok->isEnabled() &&
           ok->text() == QStringLiteral("OK") &&
           memo()->toPlainText().contains(QStringLiteral("RESULT ERROR (E"));
  };
  int step = 0;
  bool shownAtEnd = false, keptAfterLoss = false, keptAfterReturn = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    switch (step) {
    case 0: // the job waits for OK: pull the adapter
      if (!resultShown())
        return;
      shownAtEnd = true;
      adapter->setUnplugged(true);
      ticks(3);
      ++step;
      return;
    case 1: // the adapter is back and the instrument answers
      keptAfterLoss = resultShown() && !child<QWidget>("IMG_DotMatrix")->isVisible();
      adapter->setUnplugged(false);
      runtime.setFaults({});
      ticks(5);
      ++step;
      return;
    default:
      keptAfterReturn = resultShown();
      driver.stop();
      ok->click();
    }
  });
  driver.start(20);
  child<QPushButton>("BTN_PicUpdate")->click();
  driver.stop();

  EXPECT_TRUE(shownAtEnd);
  EXPECT_TRUE(keptAfterLoss);
  EXPECT_TRUE(keptAfterReturn);
  EXPECT_EQ(step, 2);
  ASSERT_NE(memo(), nullptr);
  EXPECT_EQ(lineColour(memo(), QStringLiteral("RESULT ERROR (E")), QColor(255, 0, 0));
  EXPECT_FALSE(lineColour(memo(), QStringLiteral("end:")).isValid());
  // Only OK ended it.
  EXPECT_FALSE(memo()->isVisible());
  EXPECT_TRUE(child<QWidget>("IMG_DotMatrix")->isVisible());
}

TEST_F(WindowUpdateTest, ASuccessEndsTheWaitWhenThePortGoesAndShowsItsResultInGreen) {
  ticks(3);
  QColor resultColour;
  QTimer unplugger;
  QObject::connect(&unplugger, &QTimer::timeout, [&] {
    auto *ok = child<QPushButton>("BTN_Abort");
    if (ok->text() != QStringLiteral("OK") || !ok->isVisible())
      return;
    resultColour = lineColour(child<QPlainTextEdit>("MMO_FirmLog"), QStringLiteral("RESULT SUCCESS"));
    unplugger.stop();
    adapter->setUnplugged(true);
    ticks(2);
  });
  unplugger.start(20);
  child<QPushButton>("BTN_PicUpdate")->click();
  unplugger.stop();
  EXPECT_EQ(resultColour, QColor(0, 128, 0));
  EXPECT_FALSE(child<QPlainTextEdit>("MMO_FirmLog")->isVisible());
}
// With German chosen in the Language menu the memo keeps the job's lines as
// they are and adds a German sentence after the error and the result; the
// bar names the stage, the percent and the time left; after the failure the
// display area says that the firmware is incomplete and FLASH recovers it.
TEST_F(WindowUpdateTest, AFailedUpdateSpeaksPlainlyInTheChosenLanguage) {
  form->LANG_Initialize(DICT_Folder());
  int german = -1;
  for (qsizetype i = 0; i < DICT_List().size(); ++i)
    if (DICT_List()[i].split(STR_FieldSeparator).value(DICT_FieldLanguage) == QStringLiteral("Deutsch"))
      german = int(i);
  ASSERT_GE(german, 0);
  form->LANG_SelectDictionary(german);
  ticks(3);
  ASSERT_TRUE(child<QPushButton>("BTN_PicUpdate")->isEnabled());
  runtime.setFaults({.rowHangsAt = 3});

  QStringList barTexts;
  QObject::connect(child<QProgressBar>("PB_Flash"), &QProgressBar::valueChanged,
                   [&] { barTexts << child<QProgressBar>("PB_Flash")->text(); });
  QTimer okPresser;
  QObject::connect(&okPresser, &QTimer::timeout, [&] {
    auto *ok = child<QPushButton>("BTN_Abort");
    if (ok->text() == QStringLiteral("OK") && ok->isVisible() && ok->isEnabled()) {
      // The instrument's boot loader is left waiting: it no longer answers.
      adapter->setUnplugged(true);
      ok->click();
    }
  });
  okPresser.start(20);
  child<QPushButton>("BTN_PicUpdate")->click();
  okPresser.stop();

  const QStringList memo = child<QPlainTextEdit>("MMO_FirmLog")->toPlainText().split(QLatin1Char('\n'));
  const qsizetype error = memo.indexOf(QRegularExpression(QStringLiteral("^ERROR\\(\\d+\\)=<.*>$")));
  ASSERT_GE(error, 0) << memo.join('\n').toStdString();
  ASSERT_LT(error + 1, memo.size());
  // The sentence of that error's code, not the one for codes without one.
  EXPECT_TRUE(memo[error + 1].startsWith(QStringLiteral("\u2192 D"))) << memo[error + 1].toStdString();
  EXPECT_FALSE(memo[error + 1].contains(QStringLiteral("Auftrag"))) << memo[error + 1].toStdString();
  const qsizetype result =
      memo.indexOf(QRegularExpression(QStringLiteral("^RESULT ERROR \\(E\\d+\\)=<.*>$")));
  ASSERT_GE(result, 0);
  EXPECT_EQ(
      memo.value(result + 1),
      QStringLiteral("\u2192 Das Update wurde nicht beendet: die Firmware ist unvollst\u00E4ndig. FLASHEN "
                     "schreibt sie erneut."));
  // The log keeps the job's lines alone.
  QFile log(LOG_FileName());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QString::fromUtf16(reinterpret_cast<const char16_t *>(log.readAll().constData() + 2))
                   .contains(QStringLiteral("\u2192")));

  const bool staged = std::any_of(barTexts.cbegin(), barTexts.cend(), [](const QString &text) {
    return QRegularExpression(QStringLiteral("^Zeilen  \\d+ %  noch \\d.*s$")).match(text).hasMatch();
  });
  EXPECT_TRUE(staged) << barTexts.join(QLatin1Char('|')).toStdString();

  ticks(3);
  auto *hint = child<QLabel>("LB_DisplayHint");
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(
      hint->text(),
      QStringLiteral("Die Firmware im Ger\u00E4t ist unvollst\u00E4ndig.\nFLASHEN stellt sie wieder her."));
}
// Firmware > Compare shows in the memo what the command line's verify
// prints, and writes nothing.
TEST_F(WindowUpdateTest, CompareShowsTheDifferenceInTheMemoAndWritesNothing) {
  ticks(3);
  QTimer okPresser;
  QObject::connect(&okPresser, &QTimer::timeout, [&] {
    auto *abort = child<QPushButton>("BTN_Abort");
    if (abort->text() == QStringLiteral("OK") && abort->isVisible() && abort->isEnabled())
      abort->click();
  });
  okPresser.start(20);
  form->findChild<QAction *>(QStringLiteral("MM_FirmwareCompare"))->trigger();
  okPresser.stop();

  const QString memo = child<QPlainTextEdit>("MMO_FirmLog")->toPlainText();
  EXPECT_TRUE(memo.contains(QStringLiteral("COMPARE FAILED (E731)=<DIFFERS FROM THE IMAGE: running=<G01.04> "
                                           "image=<G01.05>>")))
      << memo.toStdString();
  // It ends as every job does: its result line, the sentence, the duration.
  const QStringList lines = memoLines();
  const qsizetype result = lines.indexOf(QRegularExpression(QStringLiteral("COMPARE FAILED.*")));
  ASSERT_GE(result, 0);
  EXPECT_EQ(lineColour(child<QPlainTextEdit>("MMO_FirmLog"), QStringLiteral("COMPARE FAILED")),
            QColor(255, 0, 0));
  EXPECT_EQ(lines.value(result + 1),
            QStringLiteral("\u2192 The instrument does not hold this firmware, or the "
                           "compare did not finish; nothing was written."));
  EXPECT_TRUE(lines.constLast().startsWith(QStringLiteral("duration:"))) << lines.join('\n').toStdString();
  EXPECT_EQ(runtime.rowsWritten(), 0);
  ticks(3);
  EXPECT_EQ(child<QLabel>("LB_DevVer")->text(), QStringLiteral("G01.04"));
  // The production log holds the compare, as a command line's would.
  QFile runs(FW_RunLinesFile());
  ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
  const QJsonObject record = QJsonDocument::fromJson(runs.readAll().trimmed().split('\n').last()).object();
  EXPECT_EQ(record.value(QLatin1String("command")).toString(), QStringLiteral("verify"));
  EXPECT_EQ(record.value(QLatin1String("code")).toInt(), 731);
  EXPECT_EQ(record.value(QLatin1String("old_version")).toString(), QStringLiteral("G01.04"));
}

} // namespace

namespace {
// ABORT during an update asks its stop; every entry point that starts a job
// then refuses and says so, and sends nothing to the instrument; the update
// ends as a stopped one does, its result in view until OK.
TEST_F(WindowUpdateTest, AbortStopsTheUpdateAndNoOtherJobStartsMeanwhile) {
  ticks(3);
  QTemporaryDir drop;
  const QString dropped = drop.filePath(QStringLiteral("TMV480Z_FIRMWARE_G9.txt"));
  QFile file(dropped);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(testImage("G09.00").join(QStringLiteral("\r\n")).toLatin1());
  file.close();
  const auto trigger = [this](const char *name) {
    emit form->findChild<QAction *>(QLatin1String(name))->triggered();
  };
  const std::vector<std::pair<const char *, std::function<void()>>> entries{
      {"update", [this] { emit child<QPushButton>("BTN_PicUpdate")->clicked(); }},
      {"compare", [&] { trigger("MM_FirmwareCompare"); }},
      {"export", [&] { trigger("MM_DatasetExport"); }},
      {"import", [&] { trigger("MM_DatasetImportSETUP"); }},
      {"drop",
       [&] {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(dropped)});
         QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         form->dropEvent(&event);
       }},
  };
  bool tried = false;
  bool stoppingShown = false;
  bool resultShownAtOk = false;
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    auto *abort = child<QPushButton>("BTN_Abort");
    if (!abort->isVisible())
      return;
    if (!tried && abort->text() == QStringLiteral("ABORT")) {
      tried = true;
      abort->click();
      stoppingShown = abort->text() == QStringLiteral("STOPPING\u2026") && !abort->isEnabled();
      for (const char *menu : {"MM_Dataset", "MM_Firmware"})
        EXPECT_FALSE(menuEnabled(menu)) << menu;
      const int sent = adapter->dataRequests().transmits;
      const int pins = adapter->pinRequests();
      for (const auto &[name, start] : entries) {
        SCOPED_TRACE(name);
        start();
        EXPECT_EQ(adapter->dataRequests().transmits, sent);
        EXPECT_EQ(adapter->pinRequests(), pins);
      }
      return;
    }
    if (abort->text() == QStringLiteral("OK") && abort->isEnabled()) {
      resultShownAtOk = child<QPlainTextEdit>("MMO_FirmLog")->toPlainText().contains(QStringLiteral("E714"));
      abort->click();
    }
  });
  presser.start(0);
  child<QPushButton>("BTN_PicUpdate")->click();
  presser.stop();

  EXPECT_TRUE(tried);
  EXPECT_TRUE(stoppingShown);
  EXPECT_TRUE(resultShownAtOk) << child<QPlainTextEdit>("MMO_FirmLog")->toPlainText().toStdString();
  const QString memo = child<QPlainTextEdit>("MMO_FirmLog")->toPlainText();
  EXPECT_EQ(memo.count(QStringLiteral("NOT STARTED: another job is running")), qsizetype(entries.size()))
      << memo.toStdString();
  // Asked before anything was erased: the old application runs on.
  EXPECT_TRUE(memo.contains(CORE_StopLeaves({TStopJob::Update, TUpdPhase::Preparing}))) << memo.toStdString();
  EXPECT_TRUE(memo.contains(QStringLiteral("nothing was erased and the instrument runs its old firmware")))
      << memo.toStdString();
  EXPECT_NE(FW_Selection().fwVersion, QStringLiteral("G09.00")) << "the dropped file was not taken";
  ticks(3);
  EXPECT_EQ(child<QLabel>("LB_DevVer")->text(), QStringLiteral("G01.04"));
}
} // namespace

namespace {
// An erased part behind an answering adapter: no firmware answers. The panel
// says so and offers FLASH, the LED and keys no longer show the last
// screen's; the RECOVERY run then shows one bar for the whole run that
// never goes back and is full when the run ends.
TEST_F(WindowUpdateTest, ADeadInstrumentSaysSoAndItsRecoveryRunHasOneBarThatNeverFalls) {
  ticks(3);
  ASSERT_EQ(child<QLabel>("LB_DevVer")->text(), QStringLiteral("G01.04"));
  chip.memory().eraseFlash();
  chip.executive().install();
  runtime.powerOn();
  ticks(3);

  EXPECT_TRUE(child<QLabel>("LB_DisplayHint")->isVisible());
  EXPECT_TRUE(child<QLabel>("LB_DisplayHint")
                  ->text()
                  .startsWith(QStringLiteral("The instrument's firmware does not answer.")));
  EXPECT_TRUE(child<TWrapButton>("BTN_PicUpdate")->isEnabled());
  EXPECT_TRUE(PANEL().updateCaption.startsWith(QStringLiteral("FLASH\r")));
  EXPECT_EQ(PANEL().sysLed, PANEL_Silver);
  for (const TKeyLook &key : PANEL().keys)
    EXPECT_EQ(key.outlineWidth, 1);
  EXPECT_FALSE(form->findChild<QAction *>(QStringLiteral("MM_DatasetExport"))->isEnabled());
  EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("MM_DatasetUnusable"))->isVisible());
  EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("MM_DatasetUnusable"))->text(),
            QStringLiteral("The instrument does not answer"));
  // Compare reaches the part in circuit: the adapter is enough.
  EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("MM_FirmwareCompare"))->isEnabled());

  auto *bar = child<QProgressBar>("PB_Flash");
  std::vector<int> values;
  QStringList stages;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
    if (!bar->isVisible())
      return;
    values.push_back(value * 1000 / std::max(bar->maximum(), 1));
    const QString stage = bar->text().section(QStringLiteral("  "), 0, 0);
    if (stages.isEmpty() || stages.constLast() != stage)
      stages << stage;
  });
  QTimer presser;
  pressOkAtTheEnd(presser);
  child<QPushButton>("BTN_PicUpdate")->click();
  presser.stop();

  const QStringList memo = memoLines();
  ASSERT_TRUE(memo.contains(QStringLiteral("MODE=<RECOVERY>"))) << memo.join('\n').toStdString();
  ASSERT_TRUE(memo.contains(QStringLiteral("result:OK"))) << memo.join('\n').toStdString();
  ASSERT_FALSE(values.empty());
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(values.back(), 1000) << "full when the run ends";
  // The in-circuit writer's stages, then the boot loader's, on the one bar.
  for (const char *stage : {"erase", "boot area", "rows", "verify"})
    EXPECT_TRUE(stages.filter(QLatin1String(stage)).size() > 0)
        << stage << ": " << stages.join('|').toStdString();
  ticks(3);
  EXPECT_EQ(child<QLabel>("LB_DevVer")->text(), QStringLiteral("G01.05"));
  EXPECT_FALSE(child<QLabel>("LB_DisplayHint")->isVisible());
}

// No adapter at all: the device label, the display area and the menus that
// need an instrument say so, in the chosen language, before anything is
// tried.
TEST_F(WindowUpdateTest, NoAdapterIsSaidInTheChosenLanguage) {
  struct TCase {
    const char *language;
    const char *label;
    const char *hint;
    const char *menuLine;
  };
  const TCase cases[] = {
      {"English", "no device", "No USB adapter found.\nPlug in the instrument's adapter.",
       "No USB adapter found"},
      {"Deutsch", "kein Ger\u00E4t",
       "Kein USB-Adapter gefunden.\nBitte den Adapter des Ger\u00E4ts einstecken.",
       "Kein USB-Adapter gefunden"},
  };
  adapter->setUnplugged(true);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.language);
    selectLanguage(QString::fromUtf8(c.language));
    ticks(2);
    EXPECT_EQ(child<QLabel>("LB_Device")->text(), QString::fromUtf8(c.label));
    EXPECT_TRUE(child<QLabel>("LB_DisplayHint")->isVisible());
    EXPECT_EQ(child<QLabel>("LB_DisplayHint")->text(), QString::fromUtf8(c.hint));
    for (const char *entry :
         {"MM_DatasetExport", "MM_DatasetImportSENSOR", "MM_DatasetImportSETUP", "MM_FirmwareCompare"})
      EXPECT_FALSE(form->findChild<QAction *>(QLatin1String(entry))->isEnabled()) << entry;
    for (const char *line : {"MM_DatasetUnusable", "MM_FirmwareUnusable"}) {
      EXPECT_TRUE(form->findChild<QAction *>(QLatin1String(line))->isVisible()) << line;
      EXPECT_EQ(form->findChild<QAction *>(QLatin1String(line))->text(), QString::fromUtf8(c.menuLine));
    }
  }
  EXPECT_EQ(adapter->dataRequests().transmits, 0);
}

// Each update reads the identity it logs: hours that went on between two
// runs show in the second.
TEST_F(WindowUpdateTest, EachUpdateLogsTheIdentityReadForIt) {
  ticks(3);
  QTimer presser;
  pressOkAtTheEnd(presser);
  SimIdentity identity = adapter->instrument().identity();
  QStringList hours;
  for (const uint32_t opTime : {1234567u, 1234567u + 150u}) {
    identity.opTime = opTime;
    adapter->instrument().setIdentity(identity);
    ticks(3);
    child<QPushButton>("BTN_PicUpdate")->click();
    hours << memoLines().filter(QStringLiteral("operational hours=<"));
  }
  ASSERT_EQ(hours.size(), 2);
  EXPECT_NE(hours[0], hours[1]);
}
} // namespace
