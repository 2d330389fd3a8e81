#pragma once
// The tool's one window: a thin view of the core's panel state, the menus,
// and the shell services long jobs use (busy mode, job memo, progress,
// sounds).
#include "app/plain_sentence.h"
#include "app/run_bar.h"
#include "core/stop_words.h"
#include "firmware/update_state.h"
#include "foundation/dataset_options.h"
#include "foundation/shell.h"

#include <QDateTime>
#include <QMainWindow>
#include <QMultiHash>
#include <array>
#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TShape;
class TSoundPlayer;
class TWrapButton;
struct TAppSettings;

class TForm1 : public QMainWindow, public TShell {
  Q_OBJECT
public:
  explicit TForm1(QWidget *parent = nullptr);
  ~TForm1() override;

  // Settings that shape the window after start-up.
  void applySettings(const TAppSettings &settings);
  // The Language menu gets one entry per dictionary in dictFolder, and the
  // dictionary of the system's locale (else its country, else the first)
  // captions the menus.
  void LANG_Initialize(const QString &dictFolder);
  // Loads a listed dictionary and moves the Language menu's check mark.
  void LANG_SelectDictionary(int index);
  // The user's choice in the Language menu, which the next start keeps.
  void LANG_PickDictionary(int index);
  // Captions the menu entry of a dictionary ID; other IDs are ignored.
  void LANG_SetMenuCaption(uint32_t id, const QString &text);
  // Brings the dialog that is open in line with the tool's dialogs:
  // centred on this window, dictionary captions on OK and Cancel, a
  // single-line edit plain and with the caret at its end.
  void adjustFrontDialog();
  // The close-down sequence, once the message loop has ended.
  void FormDestroy();
  // A second start asked for this window.
  void comeForward();

  void pumpMessages() override;
  void errorBox(const QString &text) override;
  void infoBox(const QString &text) override;
  bool selectFile(const QString &folder, const QString &typeName, const QString &mask,
                  QString &chosen) override;
  void jobLine(const QString &text) override;
  void jobResult(const QString &text, bool ok) override;
  void jobUnproven(const QString &text) override;
  void busyChanged(TBusyPhase phase) override;
  void startRefused(const QString &text) override;
  void pollStop() override;
  void stopRequested() override;
  void progressChanged(int maximum, int position) override;
  void playSound(int index) override;
  void rememberFile(const QString &path) override;
  void panelChanged() override;
  void quit() override;

protected:
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void createDisplayArea(QWidget *client);
  void createSideCar(QWidget *client);
  void createBusyControls(QWidget *client);
  QPlainTextEdit *memo();
  void createMenus();
  void markHotKeys();
  void addNoInstrumentLine(QMenu *menu, const QString &name, bool needsFirmware);
  void LANG_ToggleDisplayMode(bool &mode);
  void LANG_AboutDictionary();
  QAction *addMenuEntry(QMenu *menu, const QString &name, const QString &caption,
                        const QKeySequence &shortcut, bool visible);
  void DSP_Layout();
  void KEY_SetCaptions();
  void showBusyView(bool busy);
  void setJobMenusEnabled(bool enabled);
  void setMenuEnabled(QMenu *menu, bool enabled);
  void timerTick();
  void openLogFile();
  void openTempFolder();
  void zapLogFile();
  void toggleFrameLogging();
  void runUpdate();
  void runCompare();
  void runImport(const TDS_OPTIONS &options);
  // ABORT asks the running job to stop; the same button reads OK after it.
  void abortOrOkClicked();
  // The memo line and, after an error or result line, its plain sentence.
  void appendJobLine(const QString &text, const QColor &colour);
  // The bar's words: stage (in an update), percent and time left.
  void showProgress(int maximum, int position);
  void showRunProgress(const TRunBar::TShown &shown);
  bool updateRun() const { return jobKind_ != TJobKind::Dataset; }
  // What the display area says when it cannot show the instrument's
  // display, and the device label's colour after an update.
  void showUpdateOutcome();
  // The entries that need an instrument, and the line that says why they
  // cannot be used now.
  void showInstrumentMenus();

  QWidget *client_ = nullptr;
  QLabel *IMG_DotMatrix = nullptr;
  QWidget *PNL_Keys = nullptr;
  std::array<TShape *, 6> SHP_Key{};
  std::array<QLabel *, 6> LB_Key{};
  TShape *SHP_SysLED = nullptr;
  TShape *SHP_PwrLED = nullptr;
  QLabel *LB_DevType = nullptr;
  QWidget *PNL_SideCar = nullptr;
  TShape *SHP_Device = nullptr;
  QLabel *LB_Device = nullptr;
  std::array<QLabel *, 7> captionLabels_{};
  std::array<QLabel *, 7> valueLabels_{};
  TShape *SHP_Update = nullptr;
  TWrapButton *BTN_PicUpdate = nullptr;
  QPushButton *BTN_Abort = nullptr;
  QPlainTextEdit *MMO_FirmLog = nullptr; // through memo()
  QLabel *LB_DisplayHint = nullptr;      // over the display after a failed update
  QProgressBar *PB_Flash = nullptr;
  QTimer *TIM_AutoStart = nullptr;
  QMenu *MM_File = nullptr;
  QMenu *MM_Language = nullptr;
  QMenu *MM_Dataset = nullptr;
  QMenu *MM_Firmware = nullptr;
  QMenu *MM_Help = nullptr;
  // Show message text, ID and tag, in that order.
  QList<QAction *> displayModeEntries_;
  bool menuAutoHotKeys_ = false;
  // Entries not shown in their menu, enabled and disabled with it.
  QMultiHash<QMenu *, QAction *> hiddenEntries_;
  TSoundPlayer *sounds_ = nullptr;
  // Set when frame logging is switched off or a list is exported; "Open
  // log file" prefers it.
  QString rememberedLogFile_;
  qint64 shownDisplayKey_ = 0;
  TJobKind jobKind_ = TJobKind::Dataset;
  // Whose stop words ABORT shows: the entry point names its job, which
  // becomes the running one when busy mode starts (a refused start changes
  // nothing). Whether the job is still at work: ABORT or STOPPING…, not OK.
  TStopJob nextJob_ = TStopJob::Import;
  TStopJob stopJob_ = TStopJob::Import;
  bool jobAtWork_ = false;
  enum class TUpdateOutcome { None, Succeeded, Failed } lastUpdate_ = TUpdateOutcome::None;
  // The running update's progress, and its one bar.
  TUpdateControl update_;
  TRunBar runBar_;
  uint32_t spanStart_ = 0;   // a dataset job's span
  uint32_t barLookedAt_ = 0; // the bar's time left follows the checks too
  // For the duration line of a job that gives none.
  QDateTime jobStart_;
  bool durationSeen_ = false;
  // Entries that need the adapter, or the instrument's firmware answering
  // as well, and the line in their menu that says why they cannot be used.
  struct TInstrumentEntry {
    QAction *action;
    bool needsFirmware;
  };
  QList<TInstrumentEntry> instrumentEntries_;
  QList<TInstrumentEntry> noInstrumentLines_;
};
