#include "foundation/format.h"

#include "foundation/strings.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

// Widths come from format texts that may be damaged; no form of a 32-bit
// value needs more.
constexpr int kMaxWidth = 64;
constexpr int kMaxIntDigits = 10;

QString padLeft(const QString &text, int width, QChar fill) {
  return text.rightJustified(Clamp(width, 0, kMaxWidth), fill);
}

QChar fillChar(bool zeroFill) { return zeroFill ? u'0' : u' '; }

QString zeroFilled(uint32_t value, int width) { return FMT_UInt(value, width, true); }

QString upperHex(uint32_t value, int width) {
  return padLeft(QString::number(value, 16).toUpper(), width, u'0');
}

// The width.fraction form of FMT_Number, after the 0B/0D/0X forms.
QString formatScaled(int32_t value, QString format) {
  QString sign = value < 0 ? QStringLiteral("-") : QString();
  if (format.startsWith(u'-')) {
    format.remove(0, 1);
    if (sign.isEmpty())
      sign = value > 0 ? QStringLiteral("+") : QStringLiteral(" ");
  }
  const bool zeroFill = format.startsWith(u'0');
  if (zeroFill)
    format.remove(0, 1);
  const QChar separator = format.contains(u',') ? u',' : u'.';
  format.replace(u',', u'.');
  const qsizetype dot = format.indexOf(u'.');
  const int intDigits = Clamp(STR_ToInt(format.left(dot)), 1, kMaxIntDigits);
  const int fracDigits = dot < 0 ? 0 : Clamp(STR_ToInt(format.mid(dot + 1)), 0, kMaxWidth - kMaxIntDigits);

  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  QString digits = zeroFilled(magnitude, intDigits + fracDigits);
  const qsizetype lastIntDigit = digits.size() - fracDigits - 1;
  if (!zeroFill) {
    for (qsizetype i = 0; i < lastIntDigit && digits.at(i) == u'0'; ++i)
      digits[i] = u' ';
  }
  if (fracDigits > 0)
    digits.insert(lastIntDigit + 1, separator);
  return sign + digits;
}

// Reads "%[width]letter" directives; M means month until an hour, second,
// millisecond or month has been printed, minute afterwards.
class DateTimePrinter {
public:
  explicit DateTimePrinter(const QDateTime &when) : date_(when.date()), time_(when.time()) {}

  QString directive(const QString &body) {
    const QString code = body.toUpper();
    const QChar letter = code.back();
    const QChar first = code.front();
    const int width = code.size() >= 2 && first >= u'0' && first <= u'9' ? first.unicode() - u'0' : 0;
    switch (letter.unicode()) {
    case u'Y': return number(date_.year(), width);
    case u'O': return number(date_.month(), width);
    case u'D': return number(date_.day(), width);
    case u'H': monthDone_ = true; return number(time_.hour(), width);
    case u'I': return number(time_.minute(), width);
    case u'S': monthDone_ = true; return number(time_.second(), width);
    case u'F': monthDone_ = true; return number(time_.msec(), width);
    case u'M': return monthOrMinute(width);
    case u'W': return weekday();
    default: return {};
    }
  }

private:
  // Invalid dates and times report negative parts; they print as 0.
  static QString number(int value, int width) {
    return zeroFilled(static_cast<uint32_t>(qMax(value, 0)), width);
  }

  QString monthOrMinute(int width) {
    if (monthDone_)
      return number(time_.minute(), width);
    monthDone_ = true;
    return number(date_.month(), width);
  }

  QString weekday() const {
    static const std::array<const char *, 7> names{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    const int day = date_.dayOfWeek(); // 1 = Monday ... 7 = Sunday
    return day < 1 ? QString() : QString::fromLatin1(names.at(day % 7));
  }

  QDate date_;
  QTime time_;
  bool monthDone_ = false;
};

} // namespace

QString FMT_SignedInt(int32_t value, int width, bool zeroFill, bool showSign) {
  const int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
  const QString digits = padLeft(QString::number(magnitude), width, fillChar(zeroFill));
  if (!showSign && value >= 0)
    return digits;
  const QChar sign = value < 0 ? u'-' : value > 0 ? u'+' : u' ';
  return sign + digits;
}

QString FMT_UInt(uint32_t value, int width, bool zeroFill) {
  return padLeft(QString::number(value), width, fillChar(zeroFill));
}

QString FMT_Binary(uint32_t value, int minDigits) {
  const QString digits = value == 0 ? QString() : QString::number(value, 2);
  return padLeft(digits, minDigits, u'0');
}

QString FMT_Number(int32_t value, const QString &format) {
  const QString code = STR_RemoveSpaces(format).toUpper();
  if (code.size() >= 2 && code.at(0) == u'0') {
    const int digits = STR_ToInt(code.mid(2));
    switch (code.at(1).unicode()) {
    case u'B': return u'%' + FMT_Binary(static_cast<uint32_t>(value), digits);
    case u'D': return FMT_SignedInt(value, digits, true, false);
    case u'X': return QStringLiteral("0x") + upperHex(static_cast<uint32_t>(value), digits);
    default: break;
    }
  }
  return formatScaled(value, code);
}

QString FMT_Hours(uint32_t seconds, int code) {
  const uint32_t hours = seconds / 3600;
  const uint32_t rest = seconds % 3600;
  const uint32_t hundredths = rest * 100 / 3600;
  const uint32_t thousandths = rest * 1000 / 3600;
  const auto hoursWith = [hours](int hourDigits, uint32_t part, int partDigits) {
    return zeroFilled(hours, hourDigits) + u',' + zeroFilled(part, partDigits);
  };
  switch (code) {
  case 0: return QString::number(seconds) + u's';
  case 1: return hoursWith(5, hundredths, 2);
  case 2: return hoursWith(5, hundredths, 2) + u'h';
  case 3: return upperHex(seconds, 8) + u's';
  case 4: return hoursWith(5, thousandths, 3) + u'h';
  case 5: return hoursWith(6, hundredths, 2) + u'h';
  case 6: return hoursWith(6, thousandths, 3) + u'h';
  case 7: return hoursWith(6, thousandths, 3);
  default: return QStringLiteral("Undefined format");
  }
}

QString FMT_Duration(uint32_t amount, bool inMilliseconds) {
  if (amount == 0)
    return QStringLiteral("0");
  const uint32_t ms = inMilliseconds ? amount % 1000 : 0;
  const uint32_t s = inMilliseconds ? amount / 1000 : amount;
  const std::array<std::pair<uint32_t, const char *>, 4> units{{
      {s / 86400, "d"},
      {s / 3600 % 24, "h"},
      {s / 60 % 60, "min"},
      {s % 60, "s"},
  }};
  QStringList parts;
  for (const auto &[count, unit] : units) {
    if (count > 0)
      parts.append(QString::number(count) + QLatin1String(unit));
  }
  if (parts.isEmpty())
    return QString::number(ms) + QLatin1String("ms");
  return parts.join(u' ');
}

QString FMT_DateTime(const QString &format, const QDateTime &when) {
  DateTimePrinter printer(when);
  QString text;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format.at(i) != u'%') {
      text += format.at(i);
      continue;
    }
    qsizetype end = i + 1;
    while (end < format.size() && !STR_IsLetter(format.at(end)))
      ++end;
    if (end >= format.size())
      break; // a directive without its letter prints nothing
    text += printer.directive(format.mid(i + 1, end - i));
    i = end;
  }
  return text;
}

QString FMT_LogStamp(const QDateTime &when) {
  return FMT_DateTime(QStringLiteral("%4y-%2o-%2d_%2h:%2i:%2s.%3f"), when);
}

QString FMT_FileStamp(const QDateTime &when) {
  return FMT_DateTime(QStringLiteral("%4y-%2m-%2d_%2h:%2m:%2s"), when);
}

QString FMT_YearSpan(int year) {
  const int current = QDate::currentDate().year();
  const QString first = zeroFilled(static_cast<uint32_t>(qMax(year, 0)), 4);
  if (year >= current)
    return first;
  return first + u'-' + zeroFilled(static_cast<uint32_t>(current), 4);
}
