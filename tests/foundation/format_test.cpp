#include "foundation/format.h"

#include <gtest/gtest.h>

namespace {

std::string str(const QString &text) { return text.toStdString(); }

// A Tuesday.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9, 42));

TEST(Format, SignedAndUnsignedDecimal) {
  struct Case {
    int32_t value;
    int width;
    bool zeroFill;
    bool showSign;
    const char *text;
  };
  const Case cases[] = {
      {5, 3, true, false, "005"}, {-5, 3, false, false, "-  5"}, {5, 3, false, true, "+  5"},
      {0, 2, true, true, " 00"},  {42, 1, true, false, "42"},    {INT32_MIN, 0, false, false, "-2147483648"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(str(FMT_SignedInt(c.value, c.width, c.zeroFill, c.showSign)), c.text);
  EXPECT_EQ(str(FMT_UInt(4294967295u, 0, false)), "4294967295");
  EXPECT_EQ(str(FMT_UInt(7, 3, false)), "  7");
  EXPECT_EQ(str(FMT_UInt(7, 3, true)), "007");
}

TEST(Format, Binary) {
  EXPECT_EQ(str(FMT_Binary(0, 0)), "");
  EXPECT_EQ(str(FMT_Binary(0, 3)), "000");
  EXPECT_EQ(str(FMT_Binary(5, 1)), "101");
  EXPECT_EQ(str(FMT_Binary(5, 8)), "00000101");
  EXPECT_EQ(FMT_Binary(0x80000000u, 0).size(), 32);
}

TEST(Format, NumberFormats) {
  struct Case {
    int32_t value;
    const char *format;
    const char *text;
  };
  const Case cases[] = {
      {-5, "3", "-  5"},
      {12345, "5.2", "  123.45"},
      {12345, "-5,2", "+  123,45"},
      {7, "03", "007"},
      {0, "-3", "   0"},
      {123, "-03.1", "+012.3"},
      {-123, "-03.1", "-012.3"},
      {5, ".2", "0.05"},
      {-5, "4.1", "-   0.5"},
      {1234567, "2", "1234567"},
      {INT32_MIN, "3", "-2147483648"},
      {5, " 0 3 ", "005"},
      {5, "", "5"},
      {5, "abc", "5"},
      {255, "0x4", "0x00FF"},
      {-1, "0X2", "0xFFFFFFFF"},
      {5, "0b4", "%0101"},
      {0, "0b0", "%"},
      {-7, "0d3", "-007"},
      {42, "0D", "42"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(str(FMT_Number(c.value, QString::fromLatin1(c.format))), c.text)
        << c.value << " with " << c.format;
}

// Widths read from damaged formats must not blow the text up.
TEST(Format, NumberWidthsAreBounded) {
  for (const char *format : {"0x999999999", "0b2000000000", "0d999999", "1.2000000000"})
    EXPECT_LE(FMT_Number(5, QString::fromLatin1(format)).size(), 80) << format;
  EXPECT_TRUE(FMT_Number(5, "10.2000000000").startsWith("         0.000")); // still a number
}

TEST(Format, OperatingHours) {
  const uint32_t seconds = 12345 * 3600 + 1836;
  struct Case {
    int code;
    const char *text;
  };
  const Case cases[] = {
      {0, "44443836s"},        {1, "12345,51"},          {2, "12345,51h"},   {3, "02A628BCs"},
      {4, "12345,510h"},       {5, "012345,51h"},        {6, "012345,510h"}, {7, "012345,510"},
      {8, "Undefined format"}, {-1, "Undefined format"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(str(FMT_Hours(seconds, c.code)), c.text) << c.code;
  EXPECT_EQ(str(FMT_Hours(3599, 6)), "000000,999h");
  EXPECT_EQ(str(FMT_Hours(4294967295u, 1)), "1193046,47");
}

TEST(Format, Duration) {
  struct Case {
    uint32_t amount;
    bool inMilliseconds;
    const char *text;
  };
  const Case cases[] = {
      {90061, false, "1d 1h 1min 1s"},
      {3600, false, "1h"},
      {86405, false, "1d 5s"},
      {61000, true, "1min 1s"},
      {1500, true, "1s"},
      {1001, true, "1s"},
      {999, true, "999ms"},
      {250, true, "250ms"},
      {0, true, "0"},
      {0, false, "0"},
      {4294967295u, false, "49710d 6h 28min 15s"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(str(FMT_Duration(c.amount, c.inMilliseconds)), c.text) << c.amount;
}

TEST(Format, DateTimeDirectives) {
  struct Case {
    const char *format;
    const char *text;
  };
  const Case cases[] = {
      {"%y", "2024"},
      {"%12y", "2024"},
      {"%6y", "002024"},
      {"%-2y", "2024"}, // a non-digit width is no width
      {"%2h:%2m", "14:07"},
      {"%2m-%2d", "03-05"},
      {"%2m %2m", "03 07"}, // month first, then minute
      {"%2i %2o %2m", "07 03 03"},
      {"%2s %2m", "09 07"},
      {"%1f|%3f|%f", "42|042|42"},
      {"%W %3w", "TUE TUE"},
      {"%4y%2m%2d%2h%2m%2s", "20240305140709"},
      {"a%%2db", "a5b"},
      {"<%q>", "<>"}, // unknown letters print nothing
      {"100%", "100"},
      {"%2", ""},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(str(FMT_DateTime(QString::fromLatin1(c.format), kWhen)), c.text) << c.format;
}

TEST(Format, DateTimeOfInvalidTimePrintsZeros) {
  EXPECT_EQ(str(FMT_DateTime("%4y-%2m-%2d_%2h %w.", QDateTime())), "0000-00-00_00 .");
}

TEST(Format, Stamps) {
  EXPECT_EQ(str(FMT_LogStamp(kWhen)), "2024-03-05_14:07:09.042");
  EXPECT_EQ(str(FMT_FileStamp(kWhen)), "2024-03-05_14:07:09");
  const QDateTime sunday(QDate(2023, 12, 31), QTime(0, 0));
  EXPECT_EQ(str(FMT_DateTime("%w %4y-%2m-%2d", sunday)), "SUN 2023-12-31");
}

TEST(Format, YearSpan) {
  const int current = QDate::currentDate().year();
  const QString now = QString::number(current);
  EXPECT_EQ(FMT_YearSpan(current), now);
  EXPECT_EQ(FMT_YearSpan(current + 1), QString::number(current + 1));
  EXPECT_EQ(FMT_YearSpan(2020), current > 2020 ? "2020-" + now : now);
}

} // namespace
