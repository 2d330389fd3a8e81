// What the writer makes, read back by the reader that the update uses:
// blocks across a 64 KiB boundary and far above it come back byte for
// byte, in records that each stay inside one 64 KiB.
#include "hexfile/hex_reader.h"
#include "hexfile/hex_writer.h"

#include <gtest/gtest.h>

namespace {
QByteArray counting(int size, int start) {
  QByteArray bytes;
  for (int i = 0; i < size; ++i)
    bytes.append(char(start + i));
  return bytes;
}

TEST(HexWriter, BlocksReadBackWhereTheyWereAcrossAddressBoundaries) {
  const std::vector<THexBlock> blocks = {
      {0x0000, counting(40, 1)},
      {0xFFF4, counting(40, 100)},     // across 0x10000, not on a record boundary
      {0x1F00008, counting(32, 200)}}; // the configuration area's upper address
  const QStringList lines = HEX_WriteLines(blocks);

  EXPECT_EQ(lines.constFirst(), QStringLiteral(":020000040000FA"));
  EXPECT_EQ(lines.constLast(), QStringLiteral(":00000001FF"));
  EXPECT_TRUE(lines.contains(QStringLiteral(":020000040001F9")));
  EXPECT_TRUE(lines.contains(QStringLiteral(":0200000401F009")));
  const uint32_t size = 0x1F00100;
  QByteArray image(size, char(0xFF));
  QByteArray mask(size, char(0));
  uint32_t stored = 0, low = 0, high = 0;
  ASSERT_EQ(hLoadFromTSLHex(lines, image, &mask, 0, size, 0, size - 1, stored, low, high, false), 0);
  EXPECT_TRUE(hReachedEndRecord());
  EXPECT_EQ(stored, 112u);
  for (const THexBlock &block : blocks) {
    EXPECT_EQ(image.mid(block.address, block.bytes.size()), block.bytes);
    EXPECT_EQ(mask.mid(block.address, block.bytes.size()), QByteArray(block.bytes.size(), char(0xFF)));
  }
}

TEST(HexWriter, NothingToWriteGivesAnAddressRecordAndTheEnd) {
  EXPECT_EQ(HEX_WriteLines({}),
            (QStringList{QStringLiteral(":020000040000FA"), QStringLiteral(":00000001FF")}));
}
} // namespace
