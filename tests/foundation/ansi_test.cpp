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

} // namespace
