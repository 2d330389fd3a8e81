// Placement, windows and the forgiving line form of the HEX reader.
#include "hex_test_support.h"

#include <gtest/gtest.h>

namespace {

QByteArray counting(int n, int first = 0) {
  QByteArray out;
  for (int i = 0; i < n; ++i)
    out.append(static_cast<char>(first + i));
  return out;
}

TEST(HexReader, NormalisationAcceptsCaseBlanksTabsCrAndForeignCharacters) {
  const QString line = hexRecord(0x0020, 0x00, counting(16, 0xA0));
  QString messy = line.toLower();
  messy.insert(5, QStringLiteral(" \t"));
  messy.insert(0, QChar(0xFEFF)); // byte-order mark left at the head of a first line
  messy.append(QStringLiteral(" \r"));
  const THexLoad load = loadHex({messy, endRecord().toLower()});
  ASSERT_EQ(load.result, 0) << hErrorObject().msg.toStdString();
  EXPECT_EQ(load.buf.mid(0x20, 16), counting(16, 0xA0));
}

TEST(HexReader, EndRecordStopsReadingAndAMissingOneIsNoError) {
  const QString data = hexRecord(0x0000, 0x00, counting(4));
  const THexLoad stopped =
      loadHex({data, endRecord(), QStringLiteral("not a record"), hexRecord(0x0100, 0x00, counting(4))});
  EXPECT_EQ(stopped.result, 0);
  EXPECT_EQ(stopped.byt, 4u);

  const THexLoad open = loadHex({data, hexRecord(0x0100, 0x00, counting(4))});
  EXPECT_EQ(open.result, 0);
  EXPECT_EQ(open.byt, 8u);
  EXPECT_EQ(open.aHi, 0x103u);
}

TEST(HexReader, LargestRecordThatFitsLoads) {
  // 251 data bytes decode to exactly 256 bytes.
  const THexLoad load = loadHex({hexRecord(0x0000, 0x00, counting(251))});
  ASSERT_EQ(load.result, 0);
  EXPECT_EQ(load.buf.left(251), counting(251));
}

struct TBaseCase {
  const char *name;
  uint8_t type;
  QByteArray word;
  uint32_t expectedBase;
};
void PrintTo(const TBaseCase &c, std::ostream *out) { *out << c.name; }

class HexReaderBase : public testing::TestWithParam<TBaseCase> {};

TEST_P(HexReaderBase, ExtendedAddressRecordsMoveTheData) {
  const TBaseCase &c = GetParam();
  const THexWindow window{c.expectedBase, 0x100, c.expectedBase, c.expectedBase + 0xFF, false};
  const THexLoad load =
      loadHex({hexRecord(0, c.type, c.word), hexRecord(0x0010, 0x00, counting(2, 7))}, window);
  ASSERT_EQ(load.result, 0) << hErrorObject().msg.toStdString();
  EXPECT_EQ(load.aLo, c.expectedBase + 0x10);
  EXPECT_EQ(load.buf.mid(0x10, 2), counting(2, 7));
}

INSTANTIATE_TEST_SUITE_P(Records, HexReaderBase,
                         testing::Values(TBaseCase{"segment", 0x02, QByteArray("\x12\x34", 2), 0x12340},
                                         TBaseCase{"linear", 0x04, QByteArray("\x01\x00", 2), 0x1000000}),
                         TCaseName());

TEST(HexReader, IgnoreRangeStoresOnlyTheWindowAndMarksTheMask) {
  // One record straddling both window edges; the buffer is wider than the window.
  const THexWindow window{0x100, 0x20, 0x104, 0x107, true};
  const THexLoad load = loadHex({hexRecord(0x0102, 0x00, counting(8, 0x50))}, window);
  ASSERT_EQ(load.result, 0);
  EXPECT_EQ(load.byt, 4u);
  EXPECT_EQ(load.aLo, 0x104u);
  EXPECT_EQ(load.aHi, 0x107u);

  QByteArray expectedBuf(0x20, static_cast<char>(0xFF));
  expectedBuf.replace(4, 4, counting(4, 0x52));
  QByteArray expectedMask(0x20, '\0');
  expectedMask.replace(4, 4, QByteArray(4, static_cast<char>(0xFF)));
  EXPECT_EQ(load.buf, expectedBuf);
  EXPECT_EQ(load.mask, expectedMask);
}

TEST(HexReader, ExecutiveWindowPlacesByOffset) {
  const THexWindow executive{0x1000000, 0x10000, 0x1000000, 0x100FFFF, false};
  const THexLoad load = loadHex(
      {hexRecord(0, 0x04, QByteArray("\x01\x00", 2)), hexRecord(0xFFFE, 0x00, counting(2, 1)), endRecord()},
      executive);
  ASSERT_EQ(load.result, 0);
  EXPECT_EQ(load.buf.right(2), counting(2, 1));
  EXPECT_EQ(load.aHi, 0x100FFFFu);
}

TEST(HexReader, BufferSmallerThanBufSizIsNeverOverrun) {
  QByteArray buf(4, static_cast<char>(0xFF));
  uint32_t byt = 0, aLo = 0, aHi = 0;
  const int32_t result = hLoadFromTSLHex({hexRecord(0, 0x00, counting(8))}, buf, nullptr, 0, 0x1000, 0, 0xFFF,
                                         byt, aLo, aHi, false);
  EXPECT_EQ(result, 308);
  EXPECT_EQ(buf, counting(4));
  EXPECT_EQ(byt, 4u);
}

} // namespace
