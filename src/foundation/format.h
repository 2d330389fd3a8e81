#pragma once
// The tool's own text forms of numbers, operating times, durations and
// date/time stamps.
#include <QDateTime>
#include <QString>
#include <cstdint>

// Sign in front, not counted in the width: "-", "+" or " " for zero.
QString FMT_SignedInt(int32_t value, int width, bool zeroFill, bool showSign);
QString FMT_UInt(uint32_t value, int width, bool zeroFill);
QString FMT_Binary(uint32_t value, int minDigits);
// Width.fraction codes ("-05.2", "3,1") and the 0B / 0D / 0X forms.
QString FMT_Number(int32_t value, const QString &format);
// Operating time in codes 0-7; other codes give "Undefined format".
QString FMT_Hours(uint32_t seconds, int code);
// The code the side panel shows the instrument's operating time in: hours
// with six digits and thousandths.
constexpr int FMT_PanelHours = 7;
// "1d 2h 3min 4s" or "250ms".
QString FMT_Duration(uint32_t amount, bool inMilliseconds);
// %-directives: an optional one-digit width and a letter of Y O D H I S F M W.
QString FMT_DateTime(const QString &format, const QDateTime &when);
QString FMT_LogStamp(const QDateTime &when);
QString FMT_FileStamp(const QDateTime &when);
// "2019-2024" for a past year, the year alone otherwise.
QString FMT_YearSpan(int year);
