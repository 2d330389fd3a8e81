#pragma once
// Parameter values as the instrument shows them, enumerations included.
#include "device/parameter_data.h"

#include <QString>
#include <QStringList>
#include <cstdint>

QString PRM_FormatValue(int32_t value, const TPRM_DATA &descriptor);
// Format kinds 0 and 1: a decimal number shown with PRM_Decimals places.
bool PRM_IsDecimalFormat(const TPRM_DATA &descriptor);
bool PRM_IsEnumeration(const TPRM_DATA &descriptor);
// Places after the decimal point of a decimal format; 0 for every other.
int PRM_Decimals(const TPRM_DATA &descriptor);

struct TPRM_VALUE_TEXT {
  QString text;   // quoted entry text, or "?" value "?" when there is none
  int number = 0; // the entry's second number, unused by the tool
};
// Entry tableCode + low byte of value, text of the given language column.
// The first lookup of a connection fills the cache from the instrument.
TPRM_VALUE_TEXT PRM_ValueText(int tableCode, int32_t value, int column);

// One line per entry: code as 4 hex digits, number, texts, separated by
// STR_FieldSeparator. Emptied when the instrument is reported absent.
const QStringList &PRM_TextCache();
void PRM_ClearTextCache();
