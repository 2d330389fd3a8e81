#pragma once
// The words of the import, one line per row of the list: the same for the
// dry run and the import, so the one shows what the other will do.
#include "dataset/import_check.h"

#include <QString>

// "changed   line 7, PRM 3001 "Display contrast": 60 -> 70",
// "refused   line 8, PRM 3001 "Display contrast", value "abc": not a whole number", ...
QString DS_RowLine(const TDS_ROW_PLAN &plan);
