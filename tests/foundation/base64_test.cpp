#include "foundation/base64.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  const Case cases[] = {
      {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(B64_Encode(c.bytes), QStringList{c.text});
    EXPECT_EQ(B64_Decode({c.text}), c.bytes);
  }
  EXPECT_TRUE(B64_Encode({}).isEmpty());
}

TEST(Base64, BreaksLinesAt76Characters) {
  EXPECT_EQ(B64_Encode(QByteArray(57, 'x')).size(), 1);
  const QStringList lines = B64_Encode(QByteArray(100, 'x'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), 76);
  EXPECT_EQ(lines[1].size(), 60);

  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  EXPECT_EQ(B64_Decode(B64_Encode(all)), all);
}

TEST(Base64, DecodingStopsAtForeignCharactersAndSkipsFillPerLine) {
  struct Case {
    const char *name;
    QStringList lines;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"split over lines", {"Zm9v", "", "YmFy"}, "foobar"},
      {"blank inside a line ends everything", {"Zm9v YmFy", "YmFy"}, "foo"},
      {"foreign character", {"Zm9v", "Ym*Fy"}, "foob"},
      {"non-ASCII character", {QString::fromUtf8("Zm9vÄ")}, "foo"},
      {"fill ends only its line", {"Zm9v=garbage", "YmFy"}, "foobar"},
      {"two leftover characters", {"Zm9vYg"}, "foob"},
      {"three leftover characters", {"Zm9vYmE"}, "fooba"},
      {"one leftover character", {"Zm9vY"}, "foo"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(B64_Decode(c.lines), c.bytes);
  }
}

TEST(Base64, TextRoundTripsThroughTheAnsiPage) {
  const QStringList plain{QString::fromUtf8("Grüße € ‰"), "", "x"};
  QStringList lines = plain;
  ASSERT_TRUE(B64_EncodeText(lines));
  EXPECT_EQ(B64_Decode(lines), QByteArray("Gr\xFC\xDF"
                                          "e \x80 \x89\r\n\r\nx\r\n"));
  B64_DecodeText(lines);
  EXPECT_EQ(lines, plain);

  QStringList empty;
  EXPECT_FALSE(B64_EncodeText(empty));
  EXPECT_TRUE(empty.isEmpty());
  QStringList oneEmptyLine{""};
  EXPECT_TRUE(B64_EncodeText(oneEmptyLine));
  EXPECT_EQ(oneEmptyLine, QStringList{"DQo="});
}

TEST(Base64, DecodedTextIsReadByItsByteOrderMark) {
  const QStringList plain{QString::fromUtf8("Ом"), "b"};
  QStringList lines = B64_Encode(TXT_EncodeLines(plain, TTextEncoding::Utf16LE));
  B64_DecodeText(lines);
  EXPECT_EQ(lines, plain);
}

} // namespace
