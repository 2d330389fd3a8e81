#include "foundation/strings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string str(const QString &text) { return text.toStdString(); }

TEST(Strings, HexText) {
  struct Case {
    const char *text;
    uint32_t value;
  };
  const Case cases[] = {
      {"$1f", 31},
      {"0x1G", 0},
      {"0XfF", 0xFF},
      {"0x$10", 0x10},
      {"$0x10", 0}, // prefixes only in that order
      {"0x", 0},
      {"", 0},
      {"12 34", 0},
      {"1FFFFFFFF", 0xFFFFFFFF}, // overflow wraps
      {"DEADBEEF", 0xDEADBEEF},
  };
  for (const Case &c : cases)
    EXPECT_EQ(STR_HexToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Strings, DecimalText) {
  struct Case {
    const char *text;
    int32_t value;
  };
  const Case cases[] = {
      {"1-2", -12},
      {" +42 ", 42},
      {"-7", -7},
      {"", 0},
      {"-", 0},
      {"12a", 0},
      {"1.5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"99999999999999999999", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(STR_ToInt(QString::fromLatin1(c.text)), c.value) << c.text;
  EXPECT_EQ(STR_ToInt(QStringLiteral("\u0661")), 0); // only ASCII digits
}

TEST(Strings, BoolText) {
  for (const char *yes : {"1", "TRUE", " true ", "t r u e"})
    EXPECT_TRUE(STR_ToBool(QString::fromLatin1(yes))) << yes;
  for (const char *no : {"", "0", "yes", "11", "-1"})
    EXPECT_FALSE(STR_ToBool(QString::fromLatin1(no))) << no;
}

TEST(Strings, SmallValueHelpers) {
  EXPECT_EQ(Clamp(5, 1, 10), 5);
  EXPECT_EQ(Clamp(-5, 1, 10), 1);
  EXPECT_EQ(Clamp(50, 1, 10), 10);
  EXPECT_EQ(Clamp(5, 10, 1), 1); // crossed bounds: high wins
  EXPECT_EQ(DBL_FromWords(0, 0x3FF00000), 1.0);
  EXPECT_EQ(DBL_FromWords(0x00000000, 0x40E5F540), 44970.0);
  EXPECT_EQ(DBL_FromWords(0x00000001, 0), std::ldexp(1.0, -1074)); // low word is low
}

TEST(Strings, SignExtend) {
  struct Case {
    uint32_t value;
    int width;
    int32_t result;
  };
  const Case cases[] = {
      {0x80, 1, -128},      {0x1234567F, 1, 0x7F},    {0xFFFE, 2, -2},
      {0x7FFF, 16, 0x7FFF}, {0x800000, 3, -0x800000}, {0x800000, 24, -0x800000},
      {0xFFFF, 4, 0xFFFF},  {0xFF, 0, 0xFF},          {0xFFFFFFFF, 32, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(INT_SignExtend(c.value, c.width), c.result) << c.value << "/" << c.width;
}

TEST(Strings, BlanksAndCharacters) {
  const QString text = QStringLiteral("  a\tb  ");
  EXPECT_EQ(str(STR_TrimLeft(text)), "a\tb  ");
  EXPECT_EQ(str(STR_TrimRight(text)), "  a\tb"); // only U+0020 is a blank
  EXPECT_EQ(str(STR_RemoveSpaces(text)), "a\tb");
  EXPECT_TRUE(STR_IsLetter(u'z') && STR_IsLetter(u'A'));
  EXPECT_FALSE(STR_IsLetter(u'1') || STR_IsLetter(u'\u00E4') || STR_IsLetter(u'['));
}

TEST(Strings, NextItemSplitsOffOneItem) {
  QString text = QStringLiteral("  a b, c,,d");
  EXPECT_EQ(str(STR_NextItem(text, u',')), "a b");
  EXPECT_EQ(str(STR_NextItem(text, u',')), "c");
  EXPECT_EQ(str(STR_NextItem(text, u',')), "");
  EXPECT_EQ(str(STR_NextItem(text, u',')), "d");
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(str(STR_NextItem(text, u',')), "");
}

TEST(Strings, FieldList) {
  const QString list = QStringLiteral("a\u00A6\u00A6c");
  EXPECT_EQ(str(STR_GetField(list, 0)), "a");
  EXPECT_EQ(str(STR_GetField(list, 1)), "");
  EXPECT_EQ(str(STR_GetField(list, 2)), "c");
  EXPECT_EQ(str(STR_GetField(list, 3)), "");
  EXPECT_EQ(str(STR_GetField(list, -1)), "");
}

TEST(Strings, Between) {
  struct Case {
    const char *text;
    const char *result;
  };
  const Case cases[] = {
      {"CheckSum=<1A2B>", "1A2B"},
      {"x>1234<", ""},
      {"<a<b>c>", "a<b>c"},
      {"<abc", ""},
      {"abc>", ""},
      {"<>", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(str(STR_Between(QString::fromLatin1(c.text), "<", ">")), c.result) << c.text;
  EXPECT_EQ(str(STR_Between("a=<<x>>", "=<", ">")), "<x>");
  EXPECT_EQ(str(STR_Between("ab", "ab", "ab")), ""); // one occurrence serves not as both
}

TEST(Strings, KeyLists) {
  const QString list = QStringLiteral("ok:Fine, cancel:Stop now,Yes:Ja:wohl,empty:");
  EXPECT_EQ(str(STR_LookupKey("OK", list)), "Fine");
  EXPECT_EQ(str(STR_LookupKey("cancel", list)), "Stop now");
  EXPECT_EQ(str(STR_LookupKey("yes", list)), "Ja:wohl");
  EXPECT_EQ(str(STR_LookupKey("no", list)), "");
  EXPECT_EQ(str(STR_LookupKey("empty", list)), "");
}

TEST(Strings, SplitKeyValue) {
  struct Case {
    const char *text;
    const char *key;
    const char *value;
  };
  const Case cases[] = {
      {"_0xCA97_VERSION= G1.23 ", "_0XCA97_VERSION", "G1.23"},
      {" a b = x = y", "AB", "x = y"},
      {"plain text", "PLAIN TEXT", ""},
      {"=v", "", "v"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const TKEY_VALUE kv = STR_SplitKeyValue(QString::fromLatin1(c.text));
    EXPECT_EQ(str(kv.key), c.key);
    EXPECT_EQ(str(kv.value), c.value);
  }
}

} // namespace
