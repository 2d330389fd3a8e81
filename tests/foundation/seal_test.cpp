#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "foundation/seal.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const TSEAL_KEY KEY{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210, 0x9E3779B9};

// Cipher text without the random tail: whole blocks only.
QString blocksOf(const QString &sealedLine) { return sealedLine.left(sealedLine.size() / 16 * 16); }

TEST(Seal, MatchesReferenceCipherText) {
  // Worked out by hand from the cipher's definition, independent of this code.
  QStringList lines{"ABCDEFGH", QString::fromUtf8("x€")};
  SEAL_Text(lines, KEY);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("Absqualuation data=<8DDE6E40>"));
  EXPECT_EQ(blocksOf(lines[1]), QStringLiteral("BE3506A910BD13B2"));
  EXPECT_EQ(blocksOf(lines[2]), QStringLiteral("0641BDE6FB5591F0"));
}

TEST(Seal, RoundTripsLinesOfEveryBlockCount) {
  const QStringList plain{"",
                          "a",
                          "12345678",
                          "123456789",
                          QString::fromUtf8("Grüße, 25 °C ± 0,5 € \u0081"),
                          QString(200, 'z'),
                          "  lead",
                          ""};
  QStringList lines = plain;
  SEAL_Text(lines, SEAL_DefaultKey());

  ASSERT_EQ(lines.size(), plain.size() + 1);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^Absqualuation data=<[0-9A-F]{8}>$")).match(lines[0]).hasMatch());
  for (qsizetype i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(plain[i].toStdString());
    const qsizetype cipherDigits = (plain[i].size() + 7) / 8 * 16;
    EXPECT_GE(lines[i + 1].size(), cipherDigits);
    EXPECT_LE(lines[i + 1].size(), cipherDigits + 6);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(lines[i + 1]).hasMatch());
  }
  ASSERT_TRUE(SEAL_Open(lines, SEAL_DefaultKey()));
  EXPECT_EQ(lines, plain);
}

TEST(Seal, TrailingBlanksAndUnmappedCharactersDoNotSurvive) {
  QStringList lines{"value   ", QString::fromUtf8("Ом")};
  SEAL_Text(lines, KEY);
  ASSERT_TRUE(SEAL_Open(lines, KEY));
  EXPECT_EQ(lines, (QStringList{"value", "??"}));
}

TEST(Seal, OpenFailsWhenBlocksGoMissingOrTheStepIsWrong) {
  const QStringList plain{"first line", "", "second", "third line"};
  QStringList sealed = plain;
  SEAL_Text(sealed, KEY);

  struct Case {
    const char *name;
    QStringList lines;
    TSEAL_KEY key;
    bool opens;
  };
  TSEAL_KEY otherDelta = KEY;
  otherDelta.delta ^= 0x100;
  QStringList withoutEmpty = sealed;
  withoutEmpty.removeAt(2);
  QStringList withoutBlock = sealed;
  withoutBlock.removeAt(3);
  QStringList withExtra = sealed;
  withExtra.insert(2, sealed[1]);
  QStringList withTail = sealed;
  withTail[3] += QStringLiteral("ABCDEF");

  const Case cases[] = {
      {"intact", sealed, KEY, true},
      {"sealed empty line removed", withoutEmpty, KEY, true},
      {"random tail extended", withTail, KEY, true},
      {"line removed", withoutBlock, KEY, false},
      {"line added", withExtra, KEY, false},
      {"other delta", sealed, otherDelta, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QStringList lines = c.lines;
    EXPECT_EQ(SEAL_Open(lines, c.key), c.opens);
    EXPECT_EQ(lines.size(), c.lines.size() - 1);
  }
  QStringList lines = withoutEmpty;
  SEAL_Open(lines, KEY);
  EXPECT_EQ(lines, (QStringList{"first line", "second", "third line"}));
}

TEST(Seal, ChecksumInsideCatchesEditsAndWrongKeyWords) {
  QStringList lines{"TMV480Z parameter list, serial=[000001]", "0,1103,0x0004,1"};
  CHK_Append(lines, CHK_SEED_DATASET);
  SEAL_Text(lines, KEY);
  QStringList edited = lines;
  edited[2][0] = edited[2][0] == QChar('0') ? QChar('1') : QChar('0');
  QStringList otherKeyWord = lines;
  const TSEAL_KEY otherKey{KEY.k0, KEY.k1, KEY.k2, KEY.k3 + 1, KEY.delta};

  // The running sum only counts blocks: the seal opens, the checksum fails.
  ASSERT_TRUE(SEAL_Open(edited, KEY));
  EXPECT_FALSE(CHK_Verify(edited, CHK_SEED_DATASET));
  ASSERT_TRUE(SEAL_Open(otherKeyWord, otherKey));
  EXPECT_FALSE(CHK_Verify(otherKeyWord, CHK_SEED_DATASET));
  ASSERT_TRUE(SEAL_Open(lines, KEY));
  EXPECT_TRUE(CHK_Verify(lines, CHK_SEED_DATASET));
}

TEST(Seal, OpenLeavesTextWithoutHeaderAlone) {
  const QStringList cases[] = {{}, {"Absqualuation"}, {"plain", "Absqualuation data=<00000000>"}};
  for (const QStringList &text : cases) {
    QStringList lines = text;
    EXPECT_FALSE(SEAL_Open(lines, KEY));
    EXPECT_EQ(lines, text);
  }
  // The header is found without regard to blanks and case.
  QStringList lines{" absqualuation  DATA=<00000000>", "", "12"};
  EXPECT_TRUE(SEAL_Open(lines, KEY));
  EXPECT_EQ(lines, (QStringList{"", ""}));
}

TEST(Seal, MalformedCipherLinesOpenWithoutHarm) {
  QStringList lines{"Absqualuation data=<>", "XYZ", "0123456789ABCDEFG", QString(33, QChar(0x20AC))};
  EXPECT_FALSE(SEAL_Open(lines, KEY));
  EXPECT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QString());
}

} // namespace
