#include "dataset/import_value.h"

#include "device/parameter_format.h"
#include "foundation/ansi.h"

#include <algorithm>

namespace {
// Beyond every 32-bit limit, and far from the end of int64_t.
constexpr int64_t huge = int64_t{1} << 40;
constexpr int maxPlaces = 9;

int64_t saturated(int64_t value) { return std::clamp(value, -huge, huge); }

int64_t scaled(int64_t mantissa, int places) {
  for (int i = 0; i < places; ++i)
    mantissa = saturated(mantissa * 10);
  return mantissa;
}

// The instrument sends its numbers unsigned; limits such as 0 ... 0xFFFFFFFF
// read back reversed as signed numbers and are meant unsigned.
bool unsignedLimits(const TPRM_DATA &d) { return d.min > d.max; }

std::optional<int32_t> withinLimits(int64_t value, const TPRM_DATA &d) {
  if (!unsignedLimits(d)) {
    if (value < d.min || value > d.max)
      return std::nullopt;
    return int32_t(value);
  }
  const int64_t asUnsigned = value < 0 ? value + (int64_t{1} << 32) : value;
  if (value < INT32_MIN || asUnsigned < int64_t(uint32_t(d.min)) || asUnsigned > int64_t(uint32_t(d.max)))
    return std::nullopt;
  return int32_t(uint32_t(asUnsigned));
}

QString limitsRefusal(int64_t value, const TPRM_DATA &d) {
  if (unsignedLimits(d))
    return QStringLiteral("outside the limits %1 ... %2").arg(uint32_t(d.min)).arg(uint32_t(d.max));
  return value < d.min ? QStringLiteral("below the minimum ") + DS_ValueWithUnits(d.min, d)
                       : QStringLiteral("above the maximum ") + DS_ValueWithUnits(d.max, d);
}

bool isNotSet(int32_t value, const TPRM_DATA &d) {
  return PRM_IsDecimalFormat(d) && ((d.fmt >> 8) & 0xF) == 1 && value == d.def;
}

// What the list file could have kept of a text: no blanks, no quotes, the
// characters its code page holds.
QString comparable(const QString &text) {
  QString kept = ANSI_Decode(ANSI_Encode(text));
  kept.remove(u' ');
  kept.remove(u'"');
  return kept;
}
} // namespace

std::optional<TDS_DECIMAL> DS_ParseDecimal(const QString &text) {
  const QString t = text.trimmed();
  qsizetype at = 0;
  const bool negative = t.startsWith(u'-');
  if (negative || t.startsWith(u'+'))
    ++at;
  TDS_DECIMAL number;
  bool point = false;
  int digits = 0;
  for (; at < t.size(); ++at) {
    const QChar ch = t.at(at);
    if (ch == u'.' && !point) {
      point = true;
      continue;
    }
    if (ch < u'0' || ch > u'9')
      return std::nullopt;
    number.mantissa = saturated(number.mantissa * 10 + (ch.unicode() - u'0'));
    ++digits;
    if (point)
      ++number.places;
  }
  if (digits == 0 || (point && number.places == 0))
    return std::nullopt;
  if (negative)
    number.mantissa = -number.mantissa;
  return number;
}

TDS_VALUE_READ DS_ReadValue(const QString &field, const TPRM_DATA &d) {
  TDS_VALUE_READ read;
  if (field.trimmed().isEmpty()) {
    read.why = QStringLiteral("the field is empty");
    return read;
  }
  const std::optional<TDS_DECIMAL> number = DS_ParseDecimal(field);
  if (!number) {
    read.why = QStringLiteral("not a whole number");
    return read;
  }
  const int places = PRM_Decimals(d);
  if (number->places > 0 && places == 0) {
    read.why = QStringLiteral("not a whole number, and the parameter has no decimal places");
    return read;
  }
  if (number->places > places) {
    read.why = QStringLiteral("more decimal places than the parameter's %1").arg(places);
    return read;
  }
  read.scaled = number->places > 0;
  const int64_t value = read.scaled ? scaled(number->mantissa, places - number->places) : number->mantissa;
  if (value == d.val || (value >= INT32_MIN && value <= INT32_MAX && isNotSet(int32_t(value), d))) {
    read.value = int32_t(value);
    return read;
  }
  read.value = withinLimits(value, d);
  if (!read.value)
    read.why =
        (read.scaled ? QStringLiteral("read as %1, ").arg(value) : QString()) + limitsRefusal(value, d);
  return read;
}

bool DS_TextShows(const QString &text, int32_t value, const TPRM_DATA &d) {
  if (comparable(text).compare(comparable(PRM_FormatValue(value, d)), Qt::CaseInsensitive) == 0)
    return true;
  if (!PRM_IsDecimalFormat(d) || isNotSet(value, d))
    return false;
  const std::optional<TDS_DECIMAL> number = DS_ParseDecimal(text);
  const int places = PRM_Decimals(d);
  return number && number->places <= places && scaled(number->mantissa, places - number->places) == value;
}

QString DS_ValueWithUnits(int64_t value, const TPRM_DATA &d) {
  const int places = std::min(PRM_Decimals(d), maxPlaces);
  if (places == 0 || value < INT32_MIN || value > INT32_MAX)
    return QString::number(value);
  const int64_t unit = scaled(1, places);
  const int64_t magnitude = value < 0 ? -value : value;
  return QStringLiteral("%1 (%2%3.%4)")
      .arg(value)
      .arg(value < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / unit)
      .arg(magnitude % unit, places, 10, QLatin1Char('0'));
}
