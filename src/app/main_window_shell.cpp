// What the core asks of the window: busy mode, the job memo, progress,
// sounds, message boxes and copying the panel state onto the controls.
#include "app/main_window.h"

#include "app/app_settings.h"
#include "app/dialogs.h"
#include "app/dropped_files.h"
#include "app/shape_widget.h"
#include "app/sound_player.h"
#include "app/window_texts.h"
#include "app/wrap_button.h"
#include "device/display_render.h"
#include "device/keypad.h"
#include "device/link_supervisor.h"
#include "device/panel_colours.h"
#include "device/panel_state.h"
#include "dictionary/dictionary.h"
#include "firmware/update_state.h"
#include "foundation/facts.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/log_keep.h"
#include "foundation/temp_folder.h"
#include "foundation/tick.h"
#include "seriallink/ser_obj.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {
// Carries the core's requests to the controls and the user's clicks, drops and close request back
// to the core. A job passes through busyChanged three times: Started swaps the display for the
// memo, Finishing turns ABORT into OK, and Ended restores the panel. In between, job lines go
// through appendJobLine, and progress goes to the run bar for updates or to a simple span for
// dataset jobs. jobAtWork_ and update_ are shared by these paths and decide what the button, the
// bar and the plain sentences say.
constexpr int busyBarMaximum = 1000;
// Position of devVer in the values array of panelChanged, counted from 0. It must move with that
// array, since the version label's look and its click handling both use it.
constexpr int devVerIndex = 4;
// The window's own sentences, set apart from the job's lines.
const QColor plainColour{0, 0, 128};

// An invalid colour means that the panel state sets none.
QColor orDefault(const QColor &colour, const QColor &fallback) {
  return colour.isValid() ? colour : fallback;
}
} // namespace

namespace {
// The bar's time left counts on between steps, through the checks after the
// last row.
constexpr uint32_t barLookMs = 250;
} // namespace

void TForm1::pumpMessages() {
  QApplication::processEvents();
  const uint32_t now = SYS_GetTick();
  // The difference is unsigned, so it stays right when the tick counter wraps: from 4294967196 to
  // 100 is 200 ms, still below the 250 needed. progressChanged resets barLookedAt_ too, so a look
  // happens only when no step came for that long.
  if (UI_Busy() && jobAtWork_ && updateRun() && now - barLookedAt_ >= barLookMs) {
    barLookedAt_ = now;
    showRunProgress(runBar_.look(update_.progress, now));
  }
}

void TForm1::errorBox(const QString &text) {
  DLG_Message(this, text, TDLG_KIND::Error, QMessageBox::Ok, QMessageBox::Ok);
}

void TForm1::infoBox(const QString &text) {
  DLG_Message(this, text, TDLG_KIND::Information, QMessageBox::Ok, QMessageBox::Ok);
}

bool TForm1::selectFile(const QString &folder, const QString &typeName, const QString &mask,
                        QString &chosen) {
  return DLG_SelectFile(this, folder, typeName, mask, chosen);
}

// Writes the line first and then formats the memo's last block, so nothing may be appended in
// between. An invalid colour leaves the line in the memo's ordinary look.
void TForm1::appendJobLine(const QString &text, const QColor &colour) {
  memo()->appendPlainText(text);
  if (colour.isValid()) {
    QTextCharFormat look;
    look.setForeground(colour);
    look.setFontWeight(QFont::Bold);
    QTextCursor line(memo()->document()->lastBlock());
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.mergeCharFormat(look);
  }
  // The sentence is the window's alone: the log keeps the job's lines.
  // A stop before the boot loader's erase leaves the old firmware whole.
  const TUpdErased erased = update_.progress.erased;
  // With only the boot area erased, the old firmware counts as kept if a stop was asked for, and
  // as lost if the update failed by itself.
  const bool oldKept = erased == TUpdErased::Nothing || (erased == TUpdErased::BootArea && update_.stopAsked);
  const QString sentence = PLAIN_Sentence(text, jobKind_, oldKept);
  if (sentence.isEmpty())
    return;
  // Carriage returns become blanks so that the sentence stays in one block; the formatting below
  // reaches only the last block.
  memo()->appendPlainText(QStringLiteral("\u2192 ") +
                          QString(sentence).replace(QLatin1Char('\r'), QLatin1Char(' ')));
  QTextCharFormat plain;
  plain.setForeground(plainColour);
  plain.setFontItalic(true);
  QTextCursor line(memo()->document()->lastBlock());
  line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  line.mergeCharFormat(plain);
}

void TForm1::jobUnproven(const QString &text) { appendJobLine(text, PANEL_Orange); }

void TForm1::jobLine(const QString &text) {
  // Noted for the Finishing phase, which adds a duration line only if the job has not given one.
  if (text.startsWith(QLatin1String("duration:")))
    durationSeen_ = true;
  switch (PLAIN_ResultOf(text, jobKind_)) {
  case TJobResult::Success: appendJobLine(text, PANEL_Green); return;
  case TJobResult::Failure: appendJobLine(text, PANEL_Red); return;
  case TJobResult::Unproven: appendJobLine(text, PANEL_Orange); return;
  case TJobResult::None: break;
  }
  // Reached only by lines that are not a job's result. An error line is red, and the rest keep the
  // ordinary look.
  const bool error = text.startsWith(QLatin1String("ERROR("));
  appendJobLine(text, error ? PANEL_Red : QColor());
}

void TForm1::jobResult(const QString &text, bool ok) { appendJobLine(text, ok ? PANEL_Green : PANEL_Red); }

// Started expects nextJob_ to be set already. Finishing leaves the memo and the OK button in view
// so that the outcome can be read, and Ended puts the normal panel back.
void TForm1::busyChanged(TBusyPhase phase) {
  switch (phase) {
  case TBusyPhase::Started:
    jobAtWork_ = true;
    stopJob_ = nextJob_;
    // Wall-clock time. If the clock is set back during the job, the negative span is raised to 0
    // when the duration is written.
    jobStart_ = QDateTime::currentDateTime();
    durationSeen_ = false;
    runBar_.start(SYS_GetTick());
    memo()->clear();
    LB_DisplayHint->hide();
    PB_Flash->setFormat(QString());
    BTN_Abort->setText(WIN_Text(WIN_Abort));
    // The old picture is replaced while it is hidden, so it does not reappear as if it were
    // current when the job ends. panelChanged copies the blank image to the control.
    PANEL().display = DSP_BlankImage();
    panelChanged();
    PB_Flash->setRange(0, busyBarMaximum);
    PB_Flash->setValue(0);
    BTN_PicUpdate->hide();
    BTN_Abort->setEnabled(true);
    setMenuEnabled(MM_File, false);
    // The File menu is disabled separately above because it returns already at Finishing.
    setJobMenusEnabled(false);
    showBusyView(true);
    break;
  case TBusyPhase::Finishing:
    // Cleared first: from here on a click on the button means OK, and pumpMessages stops moving
    // the bar.
    jobAtWork_ = false;
    if (updateRun())
      showRunProgress(runBar_.end());
    // Every job ends with its duration; the update gives its own.
    if (!durationSeen_)
      JOB_Log(
          QStringLiteral("duration:") +
          FMT_Duration(uint32_t(std::max<qint64>(jobStart_.secsTo(QDateTime::currentDateTime()), 0)), false));
    setMenuEnabled(MM_File, true);
    PB_Flash->hide();
    BTN_Abort->setText(WIN_Text(WIN_Ok));
    BTN_Abort->setEnabled(true);
    // Enter can then confirm OK at once, but focus is moved only if the button is really on
    // screen.
    if (BTN_Abort->isEnabled() && BTN_Abort->isVisible())
      BTN_Abort->setFocus();
    break;
  case TBusyPhase::Ended:
    showBusyView(false);
    BTN_Abort->hide();
    BTN_PicUpdate->show();
    // Also when the job ended without OK (port lost, quitting): nothing else
    // would give these menus back.
    setJobMenusEnabled(true);
    // Has to follow setJobMenusEnabled, which enables whole menus without asking whether an
    // instrument is there.
    showInstrumentMenus();
    showUpdateOutcome();
    break;
  }
}

// The display with its keys and the memo with its button and bar take turns. repaint() draws at
// once, since a starting job may not return to the event loop for a while.
void TForm1::showBusyView(bool busy) {
  IMG_DotMatrix->setVisible(!busy);
  PNL_Keys->setVisible(!busy);
  memo()->setVisible(busy);
  BTN_Abort->setVisible(busy);
  PB_Flash->setVisible(busy);
  repaint();
}

void TForm1::startRefused(const QString &text) { appendJobLine(text, PANEL_Orange); }

// The dataset loops pump no messages but look here between exchanges, so
// ABORT is seen there too; every job's start refuses while one runs.
void TForm1::pollStop() { QApplication::processEvents(); }

// Runs once a stop has been asked for. The button is disabled so that the request cannot be
// repeated while the job winds down.
void TForm1::stopRequested() {
  // Set before the line is appended, because appendJobLine reads it to judge whether the old
  // firmware is kept.
  update_.stopAsked = true;
  BTN_Abort->setText(WIN_Text(WIN_Stopping));
  BTN_Abort->setEnabled(false);
  // Captures how far the job has come at this moment: its phase, what was written and what was
  // erased. The message about what the stop leaves behind is built from it.
  const TStopWhere where{stopJob_, update_.progress.phase, JOB_Written(), update_.progress.erased};
  appendJobLine(CORE_StopLeaves(where) + QLatin1Char(' ') + CORE_StopNotice(where), plainColour);
}

// jobAtWork_ decides, not the caption, so a translated or changed button text has no influence.
void TForm1::abortOrOkClicked() {
  if (jobAtWork_)
    JOB_RequestStop();
  else
    UI_SetAbortFlag();
}

void TForm1::progressChanged(int maximum, int position) {
  if (updateRun()) {
    const uint32_t now = SYS_GetTick();
    // A real step counts as a look, which keeps pumpMessages from redrawing the bar right after
    // it.
    barLookedAt_ = now;
    showRunProgress(runBar_.step(update_.progress, position, maximum, now));
  } else {
    showProgress(maximum, position);
  }
}

// The whole run on one bar: its stage, the run's percent and the time left
// to its end.
void TForm1::showRunProgress(const TRunBar::TShown &shown) {
  PB_Flash->setRange(0, TRunBar::Maximum);
  PB_Flash->setValue(shown.position);
  QString text = QStringLiteral("%1 %").arg(shown.position * 100 / TRunBar::Maximum);
  const QString stage = WIN_StageName(update_.progress);
  if (!stage.isEmpty())
    text = stage + QStringLiteral("  ") + text;
  // The time left may be absent and is tested before it is read. At the full position it is
  // dropped, as nothing remains.
  if (shown.leftMs && shown.position < TRunBar::Maximum)
    text += QStringLiteral("  ") +
            DICT_Text(PLAIN_TimeLeft, QStringLiteral("%1 left")).arg(WIN_DurationText(*shown.leftMs));
  PB_Flash->setFormat(text);
}

// A dataset job's span: "45 %  12 s left".
void TForm1::showProgress(int maximum, int position) {
  const uint32_t now = SYS_GetTick();
  // Position 0 or below marks the start of a new span, from which the time left is measured.
  if (position <= 0)
    spanStart_ = now;
  // At least 1, because Qt shows a range of 0 to 0 as an endless busy bar. A job with nothing to
  // do reads 100 %.
  const int top = std::max(maximum, 1);
  PB_Flash->setRange(0, top);
  PB_Flash->setValue(std::clamp(position, 0, top));
  const int percent = maximum > 0 ? int(int64_t(std::clamp(position, 0, maximum)) * 100 / maximum) : 100;
  QString text = QStringLiteral("%1 %").arg(percent);
  if (position > 0 && position < maximum) {
    // Assumes the remaining steps take as long as those done. With 90 of 200 done in 10000 ms,
    // 10000 * 110 / 90 gives 12222 ms. The 64-bit product cannot overflow, and position is above 0
    // here.
    const uint64_t leftMs = uint64_t(now - spanStart_) * uint64_t(maximum - position) / uint64_t(position);
    text += QStringLiteral("  ") +
            DICT_Text(PLAIN_TimeLeft, QStringLiteral("%1 left")).arg(WIN_DurationText(leftMs));
  }
  PB_Flash->setFormat(text);
}

void TForm1::playSound(int index) { sounds_->play(index); }

void TForm1::rememberFile(const QString &path) { rememberedLogFile_ = path; }

// Copies the whole panel state each time, so callers need not say what changed. Only the picture
// is compared first.
void TForm1::panelChanged() {
  const TPanelState &panel = PANEL();
  const QColor buttonFace = palette().color(QPalette::Button);
  LB_Device->setText(WIN_DeviceLabel(panel.deviceLabel));
  SHP_Device->setFill(orDefault(panel.deviceColour, buttonFace));
  for (QLabel *caption : captionLabels_)
    caption->setVisible(panel.captionsVisible);
  // The order must match valueLabels_, whose fifth label is the version.
  const std::array<const QString *, 7> values{&panel.devPrj, &panel.devOpt, &panel.devPcb, &panel.devSer,
                                              &panel.devVer, &panel.devPrd, &panel.devHrs};
  for (size_t i = 0; i < values.size(); ++i)
    valueLabels_[i]->setText(*values[i]);
  LB_DevType->setText(panel.devType);
  // An empty serial is not passed on, so losing the instrument does not clear the serial the log
  // already has.
  if (!panel.devSer.isEmpty())
    LOG_SetSerial(panel.devSer);

  QLabel *devVer = valueLabels_[devVerIndex];
  devVer->setToolTip(panel.devVerHint);
  // Starts from the window's palette rather than the label's own, so that a colour set earlier
  // does not linger once the state has none.
  QPalette verPalette = palette();
  verPalette.setColor(QPalette::WindowText,
                      orDefault(panel.devVerColour, palette().color(QPalette::WindowText)));
  devVer->setPalette(verPalette);
  QFont verFont = devVer->font();
  verFont.setBold(panel.devVerBold);
  devVer->setFont(verFont);

  SHP_Update->setVisible(panel.updateAreaVisible);
  SHP_Update->setFill(orDefault(panel.updateColour, buttonFace));
  BTN_PicUpdate->setCaption(WIN_UpdateCaption(panel.updateCaption));
  BTN_PicUpdate->setEnabled(panel.updateEnabled);

  showUpdateOutcome();
  showInstrumentMenus();

  SHP_SysLED->setFill(panel.sysLed);
  SHP_PwrLED->setFill(panel.pwrLed);
  for (size_t n = 0; n < SHP_Key.size(); ++n) {
    SHP_Key[n]->setFill(panel.keys[n].fill);
    SHP_Key[n]->setOutline(panel.keys[n].outline, panel.keys[n].outlineWidth);
  }
  // Converting and repainting the picture every tick would cost more than
  // the whole exchange; it changes about once a second.
  if (!panel.display.isNull() && panel.display.cacheKey() != shownDisplayKey_) {
    IMG_DotMatrix->setPixmap(QPixmap::fromImage(panel.display));
    // Remembered so that the next call can tell an unchanged image by its key. A null image is
    // skipped above and leaves the last picture standing.
    shownDisplayKey_ = panel.display.cacheKey();
  }
}

// Queued, so the caller finishes its work before the event loop handles the quit.
void TForm1::quit() { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }

void TForm1::comeForward() {
  // Brings the window back from a minimised state; raise() alone would not.
  showNormal();
  raise();
  activateWindow();
  SND_Play(SND_CalledAgain);
}

void TForm1::FormDestroy() {
  // Stopped first so that no further tick works on a link that is being taken down.
  TIM_AutoStart->stop();
  const TSysFacts &facts = SYS_Facts();
  LOG_Write(facts.RuleLine);
  LOG_Write(QStringLiteral("Action=<CloseApplication>"));
  LOG_Write(facts.RuleLine);
  SYS_SaveSettings(*this);
  // Disconnected first: the port's last lines belong in the log kept.
  LINK_Disconnect();
  // In a Devl run the log and the temp folder stay as they are. Otherwise the log is kept before
  // its name is emptied, and the folder is cleaned last, when neither the port nor the log has a
  // file name set.
  if (!facts.Devl) {
    SER().setLogFileName(QString());
    LOG_KeepCurrent();
    LOG_SetFileName(QString());
    SYS_CleanTempFolder(facts.TempFolder);
  }
}

void TForm1::closeEvent(QCloseEvent *event) {
  SYS_Quit();
  event->accept();
}

// Qt delivers the drop only if the drag was accepted here. The kind of URL is not checked until
// dropEvent.
void TForm1::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event) {
  QStringList items;
  // URLs that are not local files are passed over, so the list can reach DROP_ImportItems empty.
  for (const QUrl &url : event->mimeData()->urls())
    if (url.isLocalFile())
      items.append(url.toLocalFile());
  event->acceptProposedAction();
  DROP_ImportItems(items);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
  // Qt sends a double-click event in place of the second press. Counting it as a press keeps fast
  // repeated key strokes from being lost.
  const bool down = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  const bool up = event->type() == QEvent::MouseButtonRelease;
  if (!down && !up)
    return QMainWindow::eventFilter(watched, event);
  for (size_t n = 0; n < SHP_Key.size(); ++n) {
    // A key's shape and its label both count as the key. Press and release are consumed here, and
    // the release passes false, which ends the hold.
    if (watched == SHP_Key[n] || watched == LB_Key[n]) {
      KEY_SetHeld(int(n), down);
      return true;
    }
  }
  // Acts on the release, like an ordinary click, and still hands the event on to the base class.
  if (watched == valueLabels_[devVerIndex] && up)
    LINK_VersionLabelClicked();
  return QMainWindow::eventFilter(watched, event);
}
