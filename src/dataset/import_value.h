#pragma once
// A row's Value_num and Value_txt read against the parameter they are for:
// a whole number within the descriptor's limits, and a value text that
// shows that number.
#include "device/parameter_data.h"

#include <QString>
#include <cstdint>
#include <optional>

// A number as written: an optional sign, digits, perhaps a point and more
// digits; blanks around it are allowed. Numbers too large for any
// parameter are kept as a number that is larger than every limit.
struct TDS_DECIMAL {
  int64_t mantissa = 0; // the digits without the point
  int places = 0;       // digits after the point
};
std::optional<TDS_DECIMAL> DS_ParseDecimal(const QString &text);

// Value_num: a whole number, or a number with a point for a decimal format
// with at least as many places, scaled to the instrument's units (12.5 for
// a format of two places is 1250). It lies within the descriptor's limits,
// unless it is the value the instrument holds or a format's "not set"
// value. value is empty when the field is refused; why says then why
// ("above the maximum 100").
struct TDS_VALUE_READ {
  std::optional<int32_t> value;
  QString why;
  bool scaled = false; // written with a decimal point
};
TDS_VALUE_READ DS_ReadValue(const QString &field, const TPRM_DATA &descriptor);

// True when Value_txt shows value the way the list writes it. Blanks,
// quotes and letter case do not count, and a decimal format's text is
// compared as a number, so "12.3" shows what the list wrote as "+012.3".
bool DS_TextShows(const QString &text, int32_t value, const TPRM_DATA &descriptor);

// The value as a row line shows it: the number, and in the instrument's
// units when the format has decimal places ("1250 (12.50)").
QString DS_ValueWithUnits(int64_t value, const TPRM_DATA &descriptor);
