#pragma once
// The language dictionaries: the list of usable ones, the loaded one, and
// lookups of texts by ID.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Receives every entry line of a dictionary as it is loaded: its ID (0 for
// a continuation line) and its display text.
using TDICT_ENTRY_CALLBACK = std::function<void(uint32_t id, const QString &displayText)>;

inline constexpr int DICT_MaxListed = 100;

// Fields of a DICT_List line (a "¦" field list).
enum TDICT_FIELD { DICT_FieldSource, DICT_FieldTitle, DICT_FieldLanguage, DICT_FieldLocales, DICT_FieldName };

// Lists the files in folder and its subfolders, then (useResources) the
// built-in dictionaries; keeps at most DICT_MaxListed with valid headers (and
// checksums when verifyChecksum), one per language name, a file replacing a
// built-in one. Nothing is loaded; the callback serves later loads.
int DICT_Enumerate(const QString &folder, bool useResources, TDICT_ENTRY_CALLBACK callback,
                   bool verifyChecksum);
const QStringList &DICT_List();
// The last listed dictionary whose locales hold code (blanks and case
// ignored); -1 when none does.
int DICT_FindLocale(const QString &code);

// The dictionary for a system: the one listing its locale number (written
// "0x" and four hex digits), else its three-letter country code, else the
// first; -1 when none is listed.
int DICT_ChooseForSystem(uint32_t locale, const QString &country);

// Loads a source into DICT_Lines; false (and no lines) when its header is
// not valid or it cannot be read.
bool DICT_Load(const QString &source);
// Loads DICT_List entry index; an index outside the list changes nothing.
bool DICT_Select(int index);
// Loads the current dictionary again, so the callback sees the display mode.
void DICT_Reload();
int DICT_Current();
const QStringList &DICT_Lines();
// The current dictionary's list line, "-?-" when none is loaded.
QString DICT_CurrentInfo();

// The text of id, its lines joined by CR (and one per line in lines when
// given); defaultText when the dictionary lacks it. Display modes add the
// "[ID]" prefix and the "*" tag.
QString DICT_Text(uint32_t id, const QString &defaultText, QStringList *lines = nullptr);

struct TDICT_DISPLAY {
  bool showText = true;
  bool showId = false;
  bool showTag = false;
};
TDICT_DISPLAY &DICT_Display();

// The "[" + 8 hex digits + "]" of the ID display mode.
QString DICT_IdTag(uint32_t id);

// Empty list, nothing loaded, display mode as at start (tests).
void DICT_ResetForTests();
