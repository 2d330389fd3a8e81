#include "foundation/bytes.h"

#include <gtest/gtest.h>

namespace {

QByteArray fromHex(const char *hex) { return QByteArray::fromHex(hex); }
std::string hexOf(const QByteArray &bytes) { return BYT_ToHex(bytes).toStdString(); }

TEST(Bytes, AppendWritesCountBytesInEitherOrder) {
  struct Case {
    int count;
    uint32_t value;
    const char *le;
    const char *be;
  };
  const Case cases[] = {
      {3, 0x123456, "563412", "123456"},
      {2, 0xABCD1234, "3412", "1234"},
      {5, 0x12345678, "7856341200", "0012345678"},
      {0, 0xFF, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.le);
    QByteArray le = fromHex("AA");
    BYT_AppendLE(le, c.count, c.value);
    EXPECT_EQ(hexOf(le), std::string("AA") + c.le);
    EXPECT_EQ(hexOf(BYT_FromLE(c.count, c.value)), c.le);
    EXPECT_EQ(hexOf(BYT_FromBE(c.count, c.value)), c.be);
  }
}

// Readers stop at the end of the string: what is missing reads as zeros.
TEST(Bytes, TakeReadsNumbersAndRemovesThem) {
  enum Reader { LE, SignedLE };
  struct Case {
    Reader reader;
    const char *input;
    int count;
    int64_t value;
    const char *rest;
  };
  const Case cases[] = {
      {LE, "5634120A", 3, 0x123456, "0A"},
      {LE, "78563412AA", 5, 0x12345678, ""},
      {LE, "3412", 4, 0x1234, ""},
      {LE, "", 2, 0, ""},
      {LE, "0102", 0, 0, "0102"},
      {SignedLE, "FEFF01", 2, -2, "01"},
      {SignedLE, "FF7F", 2, 0x7FFF, ""},
      {SignedLE, "80", 1, -128, ""},
      {SignedLE, "FFFF7F", 3, 0x7FFFFF, ""},
      {SignedLE, "000080", 3, -0x800000, ""},
      {SignedLE, "FFFFFFFF", 4, -1, ""},
      {SignedLE, "FF00000000000000", 8, 0xFF, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.input) + " count " + std::to_string(c.count));
    QByteArray bytes = fromHex(c.input);
    int64_t value = 0;
    switch (c.reader) {
    case LE: value = BYT_TakeLE(bytes, c.count); break;
    case SignedLE: value = BYT_TakeSignedLE(bytes, c.count); break;
    }
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(hexOf(bytes), c.rest);
  }
}

TEST(Bytes, TakeCountReturnsWhatIsThere) {
  QByteArray bytes = fromHex("010203");
  EXPECT_EQ(hexOf(BYT_Take(bytes, 2)), "0102");
  EXPECT_EQ(hexOf(BYT_Take(bytes, 5)), "03");
  EXPECT_TRUE(bytes.isEmpty());
}

TEST(Bytes, PieceHeaderFollowsLengthAndReadsBack) {
  struct Case {
    int length;
    const char *header;
  };
  const Case cases[] = {
      {0, "00"}, {252, "FC"}, {253, "FD00"}, {300, "FD2F"}, {508, "FDFF"}, {509, "FEFD01"}, {65535, "FEFFFF"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    QByteArray piece;
    for (int i = 0; i < c.length; ++i)
      piece.append(static_cast<char>(i * 7));
    QByteArray bytes = fromHex("AA");
    BYT_AppendPiece(bytes, piece);
    const QByteArray header = fromHex(c.header);
    ASSERT_EQ(bytes.size(), 1 + header.size() + c.length);
    EXPECT_EQ(hexOf(bytes.mid(1, header.size())), c.header);

    bytes.remove(0, 1);
    bytes.append('\x42');
    EXPECT_EQ(BYT_TakePiece(bytes), piece);
    EXPECT_EQ(hexOf(bytes), "42");
  }
}

TEST(Bytes, PieceTooLongClearsDestination) {
  QByteArray bytes = fromHex("0102");
  BYT_AppendPiece(bytes, QByteArray(65536, 'x'));
  EXPECT_TRUE(bytes.isEmpty());
}

// A piece that cannot be read whole is not taken at all.
TEST(Bytes, UnreadablePieceConsumesNothing) {
  for (const char *input : {"", "FF0102", "FD", "FE01", "0301", "FD0501"}) {
    SCOPED_TRACE(input);
    QByteArray bytes = fromHex(input);
    EXPECT_TRUE(BYT_TakePiece(bytes).isEmpty());
    EXPECT_EQ(hexOf(bytes), hexOf(fromHex(input)));
  }
}

TEST(Bytes, HexTextRoundTrip) {
  const QByteArray all = [] {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
      bytes.append(static_cast<char>(i));
    return bytes;
  }();
  EXPECT_EQ(STR_HexToBytes(BYT_ToHex(all)), all);
  EXPECT_EQ(BYT_ToHex(fromHex("00ab7f")).toStdString(), "00AB7F");

  struct Case {
    const char *text;
    const char *bytes;
  };
  const Case cases[] = {
      {"0a1", "0A"},    // a lone last digit is ignored
      {"zz10", "0010"}, // an invalid pair is byte 0
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hexOf(STR_HexToBytes(QString::fromLatin1(c.text))), c.bytes) << c.text;
}

TEST(Bytes, PadRightFillsUpToLength) {
  EXPECT_EQ(hexOf(BYT_PadRight(fromHex("01"), '\xFF', 3)), "01FFFF");
  EXPECT_EQ(hexOf(BYT_PadRight(fromHex("010203"), '\xFF', 2)), "010203");
}

} // namespace
