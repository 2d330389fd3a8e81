#pragma once
// One row of a parameter list checked against the instrument before
// anything is written, and what became of it.
#include "foundation/dataset_options.h"

#include <QString>
#include <cstdint>

enum class TDS_RowAction { Write, Skip, Refuse };
enum class TDS_RowOutcome {
  Pending,  // not written (yet), or a dry run
  HeldBack, // good, but not written: the list or the backup failed
  Written,  // written and read back unchanged
  Differs,  // read back as another value: the instrument clamped or refused it
  Unread,   // written, but the read-back went unanswered
};

struct TDS_ROW_PLAN {
  int line = 0;     // line of the list file as an editor counts it
  int32_t code = 0; // 0 when the row names none
  QString name;     // the instrument's name of the parameter, else the row's
  QString found;    // Value_num as written
  TDS_RowAction action = TDS_RowAction::Skip;
  QString why;        // why skipped or refused; for a write, a note
  int32_t before = 0; // the instrument's value when checked
  int32_t value = 0;  // what is written
  TDS_RowOutcome outcome = TDS_RowOutcome::Pending;
  int32_t holds = 0;        // read back after the import
  bool textWarning = false; // Value_txt does not show the number written
};

// Reads the descriptor of the row's code from the instrument and decides:
// a row of another class or a read-only parameter is skipped; a row whose
// fields or code are unusable, or whose value is no whole number within the
// limits, is refused. Value_num is what is written: a value text that does
// not show it is named in a warning on the row, whatever the instrument
// holds, so a list imports alike the first time, the second time and into
// another instrument.
TDS_ROW_PLAN DS_CheckRow(const QString &row, int line, const TDS_OPTIONS &options);
