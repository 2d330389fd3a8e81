// The Language menu: one entry per dictionary, the translators' display
// modes, and the menu captions from the selected dictionary.
#include "app/main_window.h"

#include "app/app_settings.h"
#include "app/dialogs.h"
#include "dictionary/dict_ids.h"
#include "dictionary/dictionary.h"
#include "foundation/facts.h"
#include "foundation/strings.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace {
// Fills the Language menu with the dictionaries found in a folder and puts the selected
// dictionary's words on the menus. LANG_Initialize rebuilds the entries and ends in
// LANG_SelectDictionary, which a click reaches through LANG_PickDictionary. Captions arrive
// through a callback to LANG_SetMenuCaption, which turns an ID into an object name and looks the
// menu or action up by it. The menus must therefore exist under those names before the
// dictionaries are enumerated.
struct TMenuCaption {
  uint32_t id;
  const char *entry;
};
// The names are the object names set in createMenus, matched with their case. A name changed on
// one side only is not found, and that entry silently keeps its old caption.
const TMenuCaption menuCaptions[] = {
    {DICT_FileMenu, "MM_File"},
    {DICT_FileQuit, "MM_FileQuit"},
    {DICT_LanguageMenu, "MM_Language"},
    {DICT_LanguageText, "MM_LanguageText"},
    {DICT_LanguageID, "MM_LanguageID"},
    {DICT_LanguageStar, "MM_LanguageStar"},
    {DICT_LanguageAbout, "MM_LanguageAbout"},
    {DICT_HelpMenu, "MM_Help"},
    {DICT_HelpAbout, "MM_HelpAbout"},
    {DICT_HelpOpenLogFile, "MM_HelpOpenLogFile"},
    {DICT_HelpOpenTempFolder, "MM_HelpOpenTempFolder"},
    {DICT_HelpZapTempFile, "MM_HelpZapTempFile"},
    {DICT_DatasetMenu, "MM_Dataset"},
    {DICT_DatasetExport, "MM_DatasetExport"},
    {DICT_DatasetImportSensor, "MM_DatasetImportSENSOR"},
    {DICT_DatasetImportSetup, "MM_DatasetImportSETUP"},
    {DICT_FirmwareMenu, "MM_Firmware"},
    {DICT_FirmwareCompare, "MM_FirmwareCompare"},
};

// MM_Language00, MM_Language01, ...: the dictionary entries, whose last two
// digits are their dictionary's number. The fixed entries share the
// prefix and must keep their own check marks.
const QRegularExpression dictionaryEntry(QStringLiteral("^MM_Language(\\d\\d)$"),
                                         QRegularExpression::CaseInsensitiveOption);

// MM_Language07 gives 7. MM_LanguageText and separators give -1, which callers use to leave the
// fixed entries alone.
int dictionaryNumber(const QAction *action) {
  const QRegularExpressionMatch match = dictionaryEntry.match(action->objectName());
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}
} // namespace

void TForm1::LANG_Initialize(const QString &dictFolder) {
  const int count = DICT_Enumerate(
      dictFolder, true, [this](uint32_t id, const QString &text) { LANG_SetMenuCaption(id, text); }, false);
  // Without dictionaries the menu stays as createMenus built it, with its built-in captions.
  if (count == 0)
    return;
  // actions() returns a copy of the list, so entries can be removed while looping. Clearing the
  // old ones lets a second call replace the list instead of doubling it.
  for (QAction *action : MM_Language->actions()) {
    if (dictionaryNumber(action) >= 0) {
      MM_Language->removeAction(action);
      delete action;
    }
  }
  // What is left starts with the separator from createMenus. Inserting each entry before this same
  // action keeps the dictionaries in index order, ahead of the fixed entries.
  QAction *fixedEntries = MM_Language->actions().value(0);
  for (int index = 0; index < count; ++index) {
    auto *entry = new QAction(STR_GetField(DICT_List()[index], DICT_FieldLanguage), this);
    entry->setObjectName(QStringLiteral("MM_Language%1").arg(index, 2, 10, QLatin1Char('0')));
    entry->setCheckable(true);
    connect(entry, &QAction::triggered, this, [this, index] { LANG_PickDictionary(index); });
    MM_Language->insertAction(fixedEntries, entry);
  }
  // The user's last choice; the locale's until there is one, or when that
  // dictionary has gone.
  const QString kept = SYS_KeptLanguage();
  int chosen = DICT_ChooseForSystem(SYS_Facts().Locale, SYS_Facts().Country);
  for (int index = 0; index < count; ++index)
    if (!kept.isEmpty() && STR_GetField(DICT_List()[index], DICT_FieldLanguage) == kept)
      chosen = index;
  LANG_SelectDictionary(chosen);
}

// The language field is kept rather than the index, because an index shifts when dictionaries are
// added or removed.
void TForm1::LANG_PickDictionary(int index) {
  LANG_SelectDictionary(index);
  if (index >= 0 && index < DICT_List().size())
    SYS_KeepLanguage(STR_GetField(DICT_List()[index], DICT_FieldLanguage));
}

void TForm1::LANG_SelectDictionary(int index) {
  DICT_Select(index);
  for (QAction *action : MM_Language->actions()) {
    const int number = dictionaryNumber(action);
    // A click has already flipped the entry's own mark. Setting every dictionary entry from the
    // index leaves one checked, even when the current one is clicked again.
    if (number >= 0)
      action->setChecked(number == index);
  }
  markHotKeys();
  // The panel's words and the lines of the menus that need an instrument.
  panelChanged();
}

void TForm1::LANG_SetMenuCaption(uint32_t id, const QString &text) {
  for (const TMenuCaption &caption : menuCaptions) {
    if (caption.id != id)
      continue;
    const QString name = QLatin1String(caption.entry);
    if (auto *menu = findChild<QMenu *>(name))
      menu->setTitle(text);
    else if (auto *entry = findChild<QAction *>(name))
      entry->setText(text);
  }
}

void TForm1::LANG_ToggleDisplayMode(bool &mode) {
  // mode refers to a field of DICT_Display() itself, so the flip must come before the states are
  // read below. Their order is that of displayModeEntries_.
  mode = !mode;
  const TDICT_DISPLAY &display = DICT_Display();
  const bool states[] = {display.showText, display.showId, display.showTag};
  for (qsizetype i = 0; i < displayModeEntries_.size(); ++i)
    displayModeEntries_[i]->setChecked(states[i]);
  DICT_Reload();
  // A caption set anew replaces the marked text, so the marks are worked out again after the
  // reload.
  markHotKeys();
}

void TForm1::LANG_AboutDictionary() {
  const QString info = DICT_CurrentInfo();
  const QString source = STR_GetField(info, DICT_FieldSource);
  const QStringList lines{
      QFileInfo(source).fileName(),
      STR_GetField(info, DICT_FieldTitle),
      STR_GetField(info, DICT_FieldLanguage),
      // Blanks after the commas let a long list wrap inside the box.
      STR_GetField(info, DICT_FieldLocales).split(u',').join(QStringLiteral(", ")),
  };
  DLG_Message(this, lines.join(u'\r'), TDLG_KIND::Information, QMessageBox::Ok, QMessageBox::Ok);
}

void TForm1::adjustFrontDialog() { DLG_AdjustFront(*this); }
