#pragma once
// The text of a dictionary: its four header lines and its entries.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TDICT_HEADER {
  QString title;
  QString language;
  QString locales;
};

// Lines 1 to 4; false when they do not make a valid header (fewer than 5
// lines, empty title, no language, locale list under 3 characters, or no
// DICTIONARY in line 4).
bool DICT_ReadHeader(const QStringList &lines, TDICT_HEADER &header);

// One text line of an entry; continuation lines carry the ID of their entry
// and continued set.
struct TDICT_LINE {
  uint32_t id = 0;
  bool continued = false;
  QString text;
};

// The entry lines of a dictionary text with a valid header: comments and
// checksum lines removed, lines before the first entry, of ID 0 or without
// text skipped. A line that does not start with 8 hex digits and a blank
// continues the entry above it from its 10th character on, as does a
// repetition of the entry's ID.
QList<TDICT_LINE> DICT_ParseLines(const QStringList &lines);
