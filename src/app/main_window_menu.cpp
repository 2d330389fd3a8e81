// The main menu. Entries the user never sees keep their shortcuts: they are
// actions of the window itself rather than of the visible menu.
#include "app/main_window.h"

#include "app/app_settings.h"
#include "app/dialogs.h"
#include "app/log_viewer.h"
#include "app/menu_hotkeys.h"
#include "dataset/dataset_export.h"
#include "dataset/dataset_import.h"
#include "device/frame_protocol.h"
#include "dictionary/dictionary.h"
#include "foundation/facts.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/log.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>

namespace {

// Builds the menu bar with fixed object names and built-in English captions, and connects the
// entries to their actions. Entries go through addMenuEntry, which either puts them in a menu or
// attaches them to the window alone, where just the shortcut reaches them. The lists filled here,
// of display modes, hidden entries and instrument entries, are what later enabling and captioning
// work on, so createMenus has to run before applySettings or a busy change. Job entries set
// nextJob_ before they start their job.
QString trueFalse(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
} // namespace

// The window owns the action whether it is shown or not, which also lets LANG_SetMenuCaption find
// a hidden entry by name. The action is returned so that the caller can connect it.
QAction *TForm1::addMenuEntry(QMenu *menu, const QString &name, const QString &caption,
                              const QKeySequence &shortcut, bool visible) {
  auto *action = new QAction(caption, this);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  if (visible) {
    menu->addAction(action);
  } else {
    // Attached to the window, the action no longer follows the menu's enabled state. This record
    // is how setMenuEnabled finds it.
    hiddenEntries_.insert(menu, action);
    addAction(action);
  }
  return action;
}

void TForm1::createMenus() {
  MM_File = menuBar()->addMenu(QStringLiteral("File"));
  MM_File->setObjectName(QStringLiteral("MM_File"));
  connect(addMenuEntry(MM_File, QStringLiteral("MM_FileQuit"), QStringLiteral("Quit"),
                       QKeySequence(Qt::CTRL | Qt::Key_Q), true),
          &QAction::triggered, this, [] { SYS_Quit(); });

  // Dictionary entries go in front of these once dictionaries are listed.
  MM_Language = menuBar()->addMenu(QStringLiteral("Language"));
  MM_Language->setObjectName(QStringLiteral("MM_Language"));
  MM_Language->addSeparator();
  // This order becomes the order of displayModeEntries_. The connections below and the states in
  // LANG_ToggleDisplayMode rely on it by position: text, ID, tag.
  const std::array<std::pair<const char *, const char *>, 3> modes{{
      {"MM_LanguageText", "Show message text"},
      {"MM_LanguageID", "Show message ID"},
      {"MM_LanguageStar", "Show message tag"},
  }};
  // Translators' entries: in the menu, shown only with [Language] Translator.
  for (const auto &[name, caption] : modes) {
    QAction *mode = addMenuEntry(MM_Language, QLatin1String(name), QLatin1String(caption), {}, true);
    mode->setCheckable(true);
    mode->setVisible(false);
    displayModeEntries_.append(mode);
  }
  // A starting mark only; the first toggle sets all three marks from DICT_Display().
  displayModeEntries_.constFirst()->setChecked(true);
  connect(displayModeEntries_[0], &QAction::triggered, this,
          [this] { LANG_ToggleDisplayMode(DICT_Display().showText); });
  connect(displayModeEntries_[1], &QAction::triggered, this,
          [this] { LANG_ToggleDisplayMode(DICT_Display().showId); });
  connect(displayModeEntries_[2], &QAction::triggered, this,
          [this] { LANG_ToggleDisplayMode(DICT_Display().showTag); });
  MM_Language->addSeparator();
  connect(addMenuEntry(MM_Language, QStringLiteral("MM_LanguageAbout"),
                       QStringLiteral("About current dictionary"), {}, true),
          &QAction::triggered, this, &TForm1::LANG_AboutDictionary);

  // The dataset jobs talk to the instrument's firmware.
  MM_Dataset = menuBar()->addMenu(QStringLiteral("Dataset"));
  MM_Dataset->setObjectName(QStringLiteral("MM_Dataset"));
  // Added before the real entries so that the explanation stands at the top of the menu.
  addNoInstrumentLine(MM_Dataset, QStringLiteral("MM_DatasetUnusable"), true);
  QAction *exportEntry =
      addMenuEntry(MM_Dataset, QStringLiteral("MM_DatasetExport"), QStringLiteral("Export settings"),
                   QKeySequence(Qt::CTRL | Qt::Key_E), true);
  connect(exportEntry, &QAction::triggered, this, [this] {
    // Set before the call, because busy mode copies nextJob_ to stopJob_ while the job starts. Set
    // afterwards, ABORT would show the words of the previous job.
    nextJob_ = TStopJob::Export;
    SND_Result(DS_Export({true, true, true, true, true}));
  });
  MM_Dataset->addSeparator();
  QAction *curveEntry = addMenuEntry(MM_Dataset, QStringLiteral("MM_DatasetImportSENSOR"),
                                     QStringLiteral("Import sensor curve"), {}, true);
  connect(curveEntry, &QAction::triggered, this, [this] { runImport(DS_CurveOptions()); });
  QAction *settingsEntry = addMenuEntry(MM_Dataset, QStringLiteral("MM_DatasetImportSETUP"),
                                        QStringLiteral("Import settings"), {}, true);
  connect(settingsEntry, &QAction::triggered, this, [this] { runImport(DS_SettingsOptions()); });

  // The instrument against the firmware, nothing written; in circuit it
  // needs only the adapter.
  MM_Firmware = menuBar()->addMenu(QStringLiteral("Firmware"));
  MM_Firmware->setObjectName(QStringLiteral("MM_Firmware"));
  addNoInstrumentLine(MM_Firmware, QStringLiteral("MM_FirmwareUnusable"), false);
  QAction *compareEntry =
      addMenuEntry(MM_Firmware, QStringLiteral("MM_FirmwareCompare"), QStringLiteral("Compare"), {}, true);
  connect(compareEntry, &QAction::triggered, this, &TForm1::runCompare);
  // The flag says whether the firmware must answer as well. Compare can do with the adapter alone,
  // so it carries false like its explanatory line above.
  instrumentEntries_ = {
      {exportEntry, true}, {curveEntry, true}, {settingsEntry, true}, {compareEntry, false}};

  MM_Help = menuBar()->addMenu(QStringLiteral("Help"));
  MM_Help->setObjectName(QStringLiteral("MM_Help"));
  connect(addMenuEntry(MM_Help, QStringLiteral("MM_HelpAbout"), QStringLiteral("About..."),
                       QKeySequence(Qt::CTRL | Qt::Key_I), true),
          &QAction::triggered, this, [this] { DLG_About(this); });
  MM_Help->addSeparator();
  connect(addMenuEntry(MM_Help, QStringLiteral("MM_HelpOpenLogFile"), QStringLiteral("Open log file"),
                       QKeySequence(Qt::Key_F4), true),
          &QAction::triggered, this, &TForm1::openLogFile);
  connect(addMenuEntry(MM_Help, QStringLiteral("MM_HelpOpenTempFolder"), QStringLiteral("Open temp folder"),
                       QKeySequence(Qt::CTRL | Qt::Key_F4), false),
          &QAction::triggered, this, &TForm1::openTempFolder);
  connect(addMenuEntry(MM_Help, QStringLiteral("MM_HelpZapTempFile"), QStringLiteral("Zap log file"),
                       QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F4), false),
          &QAction::triggered, this, &TForm1::zapLogFile);
  connect(addMenuEntry(MM_Help, QStringLiteral("MM_FrameLogging"), QStringLiteral("Log on(off"),
                       QKeySequence(Qt::Key_F9), false),
          &QAction::triggered, this, &TForm1::toggleFrameLogging);
}

// The line is created without text and disabled, so it can be read but never chosen. It is listed
// with the same kind of flag as the entries it speaks for.
void TForm1::addNoInstrumentLine(QMenu *menu, const QString &name, bool needsFirmware) {
  auto *line = new QAction(this);
  line->setObjectName(name);
  line->setEnabled(false);
  menu->addAction(line);
  noInstrumentLines_.append({line, needsFirmware});
}

void TForm1::applySettings(const TAppSettings &settings) {
  // Must be set before markHotKeys below, which returns at once while it is false.
  menuAutoHotKeys_ = settings.menuAutoHotKeys;
  for (QAction *mode : displayModeEntries_)
    mode->setVisible(settings.translator);
  markHotKeys();
}

// Works on the captions as they now stand, so it is called again after each change of dictionary
// or display mode. The menu titles form one group and the entries of a menu another, each marked
// separately.
void TForm1::markHotKeys() {
  if (!menuAutoHotKeys_)
    return;
  const auto mark = [](const QList<QAction *> &actions) {
    QStringList captions;
    // Separators go in as "-" to keep the positions equal: with entry, separator, entry, the third
    // marked caption still belongs to the third action.
    for (const QAction *action : actions)
      captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    const QStringList marked = MENU_AutoHotKeys(captions);
    for (qsizetype i = 0; i < actions.size(); ++i)
      if (!actions[i]->isSeparator())
        actions[i]->setText(marked[i]);
  };
  mark(menuBar()->actions());
  for (QMenu *menu : {MM_File, MM_Language, MM_Dataset, MM_Help})
    mark(menu->actions());
}

// The menu's own widget too: the bar draws a menu by it, and a disabled
// title over an enabled menu looks as if it would open.
void TForm1::setMenuEnabled(QMenu *menu, bool enabled) {
  menu->menuAction()->setEnabled(enabled);
  menu->setEnabled(enabled);
  // Hidden entries are not actions of the menu. Without this loop their shortcuts, such as F9 for
  // frame logging, would still work while the Help menu is disabled.
  for (QAction *action : hiddenEntries_.values(menu))
    action->setEnabled(enabled);
}

// The File menu is left out because busyChanged gives it back earlier, as soon as the job has
// finished its work, while these wait until busy mode ends.
void TForm1::setJobMenusEnabled(bool enabled) {
  for (QMenu *menu : {MM_Language, MM_Dataset, MM_Firmware, MM_Help})
    setMenuEnabled(menu, enabled);
}

// Both import entries come here and differ only in their options, so they share one set of stop
// words.
void TForm1::runImport(const TDS_OPTIONS &options) {
  nextJob_ = TStopJob::Import;
  SND_Result(DS_ChooseAndImport(options));
}

void TForm1::openLogFile() {
  // The remembered file may have been deleted since, so its existence is checked at each use;
  // otherwise the current log is opened.
  const bool remembered = !rememberedLogFile_.isEmpty() && QFileInfo::exists(rememberedLogFile_);
  const QString file = remembered ? rememberedLogFile_ : LOG_FileName();
  // The callback holds a guarded pointer and its own copy of the file name. If the window is
  // destroyed before the callback runs, the pointer is null and nothing happens.
  SHL_OpenFile(file, [window = QPointer<TForm1>(this), file] {
    if (window)
      DLG_ShowLog(window, file);
  });
  SND_Play(SND_Success);
}

void TForm1::openTempFolder() {
  SHL_OpenFolder(SYS_Facts().TempFolder);
  SND_Play(SND_Success);
}

void TForm1::zapLogFile() {
  LOG_New();
  SND_Play(SND_LogZapped);
}

void TForm1::toggleFrameLogging() {
  DEV().frameLogging = !DEV().frameLogging;
  // The flag has just been flipped, so this is the switching-off case. The name is noted now so
  // that openLogFile still finds this recording if the log's name changes later.
  if (!DEV().frameLogging)
    rememberedLogFile_ = LOG_FileName();
  // The switch is logged between two rule lines in both directions, for example "Logging=True" at
  // the start of a recording and "Logging=False" at its end.
  LOG_Write(SYS_Facts().RuleLine);
  LOG_Write(FMT_FileStamp(QDateTime::currentDateTime()) + QStringLiteral(": Logging=") +
            trueFalse(DEV().frameLogging));
  LOG_Write(SYS_Facts().RuleLine);
}
