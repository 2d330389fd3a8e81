#include "foundation/checksum.h"
#include "foundation/protection_keys.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QStringList PLAIN{"TMV480Z parameter list, serial=[000042]", "Index,ID,Flags", "0,1103,0x0004,42"};

TEST(Checksum, LineHashWeighsEveryCharacterByLinePosition) {
  const uint32_t seed = 0x12345600 | 0xFF;
  // Line 17 shifts like line 1: only the low four bits of the number count.
  EXPECT_EQ(CHK_LineHash(QStringLiteral("AB"), 17, seed),
            17 * (seed & CHK_SEED_MASK) + ((0x41u + 0x42u) << 1));
  EXPECT_EQ(CHK_LineHash(QString(QChar(0xFFFF)), 15, 0), 0xFFFFu << 15);
  EXPECT_EQ(CHK_LineHash(QString(), 3, seed), 3 * (seed & CHK_SEED_MASK));
}

TEST(Checksum, EditsChangeTheSumButSwapsWithinALineDoNot) {
  struct Case {
    QString edited;
    bool sameSum;
  };
  const Case cases[] = {
      {"Index,ID,Flags ", false},
      {"index,ID,Flags", false},
      {"Index,ID,Flasg", true},
      {"ID,Index,Flags", true},
  };
  QStringList sealed = PLAIN;
  CHK_Append(sealed, CHK_SEED_DATASET);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.edited.toStdString());
    QStringList edited = sealed;
    edited[1] = c.edited;
    EXPECT_EQ(CHK_Verify(edited, CHK_SEED_DATASET), c.sameSum);
  }
}

TEST(Checksum, AppendReplacesOldChecksumLinesByOneAtTheEnd) {
  QStringList lines = PLAIN;
  lines.insert(1, QStringLiteral("checksum=<DEADBEEF>"));
  lines.append(QStringLiteral("x CheckSum=<1>"));
  CHK_Append(lines, CHK_SEED_DATASET);

  ASSERT_EQ(lines.size(), PLAIN.size() + 1);
  EXPECT_EQ(lines.mid(0, PLAIN.size()), PLAIN);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^CheckSum=<[0-9A-F]{8}>$")).match(lines.last()).hasMatch())
      << lines.last().toStdString();
  EXPECT_TRUE(CHK_Verify(lines, CHK_SEED_DATASET));
  EXPECT_FALSE(CHK_Verify(lines, CHK_SEED_DICTIONARY));

  const TCHK_SUM sum = CHK_Compute(lines, CHK_SEED_DATASET);
  EXPECT_EQ(sum.stored, sum.computed);
  // Moving the checksum line renumbers the lines after it.
  lines.move(lines.size() - 1, 1);
  EXPECT_FALSE(CHK_Verify(lines, CHK_SEED_DATASET));
}

TEST(Checksum, VerifyNeedsLinesAndAMatchingStoredValue) {
  struct Case {
    QStringList lines;
    bool valid;
  };
  const Case cases[] = {
      {{}, false},
      {{"CheckSum=<00000000>"}, true},
      {{"CheckSum=<not hex>"}, true},
      {{"CheckSum=<00000001>"}, false},
      {{"data"}, false},
      // Only the first checksum line is read.
      {{"CheckSum=<00000000>", "CheckSum=<00000001>"}, true},
      {{"CheckSum=<00000001>", "CheckSum=<00000000>"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines.join('|').toStdString());
    EXPECT_EQ(CHK_Verify(c.lines, CHK_SEED_DATASET), c.valid);
  }
}

TEST(Checksum, StripIgnoresBlanksAndCase) {
  QStringList lines{"a", " check Sum = <12>", "CheckSum=<00000000>", "b", "CheckSum=(1)"};
  CHK_Strip(lines);
  EXPECT_EQ(lines, (QStringList{"a", "b", "CheckSum=(1)"}));
}

} // namespace
