#include "foundation/ansi.h"

#include <gtest/gtest.h>

namespace {

TEST(Ansi, EveryByteDecodesToItsOwnCharacterAndBack) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  const QString text = ANSI_Decode(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ANSI_Encode(text), all);
}

TEST(Ansi, MapsTheWindows1252Page) {
  struct Case {
    uint8_t byte;
    char16_t character;
  };
  const Case cases[] = {
      {0x41, u'A'},      {0x80, u'\u20AC'}, {0x8A, u'\u0160'}, {0x99, u'\u2122'}, {0x9F, u'\u0178'},
      {0x81, u'\u0081'}, {0x9D, u'\u009D'}, {0xA0, u'\u00A0'}, {0xE4, u'\u00E4'}, {0xFF, u'\u00FF'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(ANSI_Decode(QByteArray(1, char(c.byte))), QString(QChar(c.character)));
    EXPECT_EQ(ANSI_Encode(QString(QChar(c.character))), QByteArray(1, char(c.byte)));
  }
}

TEST(Ansi, CharactersOutsideThePageBecomeQuestionMarks) {
  // U+0080 is the C1 control whose byte the page gives to the euro sign;
  // a character beyond the basic plane is two code units, so two marks.
  EXPECT_EQ(ANSI_Encode(QString::fromUtf8("a\u0410\u0100\u4E2D\u0080\U0001F600b")), QByteArray("a??????b"));
}

TEST(Ansi, TheLocaleChoosesThePageWindowsWouldUse) {
  const std::pair<const char *, int> cases[] = {
      {"ru_RU", 1251}, {"uk_UA", 1251}, {"bg_BG", 1251}, {"sr_RS", 1251}, {"pl_PL", 1250}, {"cs_CZ", 1250},
      {"hu_HU", 1250}, {"el_GR", 1253}, {"tr_TR", 1254}, {"he_IL", 1255}, {"ar_EG", 1256}, {"lt_LT", 1257},
      {"vi_VN", 1258}, {"th_TH", 874},  {"de_DE", 1252}, {"en_US", 1252}, {"C", 1252},
  };
  for (const auto &[name, page] : cases)
    EXPECT_EQ(ANSI_CodePageFor(QLocale(QLatin1String(name))), page) << name;
}

class AnsiPage : public testing::Test {
protected:
  void TearDown() override { ANSI_SetCodePage(1252); }
};

TEST_F(AnsiPage, EveryOfferedPageConvertsAndRoundTripsEveryByte) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  for (int page : {874, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 1252}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(ANSI_SetCodePage(page));
    EXPECT_EQ(ANSI_CodePage(), page);
    EXPECT_EQ(ANSI_Encode(ANSI_Decode(all)), all);
  }
}

TEST_F(AnsiPage, CyrillicTextTakesTheBytesOfWindows1251) {
  ASSERT_TRUE(ANSI_SetCodePage(1251));
  const QString text = QString::fromUtf8("ОБЪЁМ ТРУБЫ, м");
  const QByteArray bytes = ANSI_Encode(text);
  EXPECT_EQ(bytes, QByteArray("\xCE\xC1\xDA\xA8\xCC \xD2\xD0\xD3\xC1\xDB, \xEC"));
  EXPECT_EQ(ANSI_Decode(bytes), text);
  EXPECT_EQ(ANSI_Encode(QString::fromUtf8("ä³")), QByteArray("??")) << "neither is in 1251";
}

TEST_F(AnsiPage, APageThatCannotBeConvertedLeavesTheOneInForce) {
  ASSERT_TRUE(ANSI_SetCodePage(1250));
  for (int page : {0, 65001, 932, 437, -1})
    EXPECT_FALSE(ANSI_SetCodePage(page)) << page;
  EXPECT_EQ(ANSI_CodePage(), 1250);
}

} // namespace
