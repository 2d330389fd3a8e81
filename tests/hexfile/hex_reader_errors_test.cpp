// Each error of the reader from a small crafted text, with its exact message.
#include "hex_test_support.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (const int v : values)
    out.append(static_cast<char>(v));
  return out;
}

const QString data4 = hexRecord(0x0010, 0x00, bytes({1, 2, 3, 4}));

struct TErrorCase {
  const char *name;
  QStringList lines;
  THexWindow window;
  int32_t code;
  const char *message;
};
void PrintTo(const TErrorCase &c, std::ostream *out) { *out << c.name; }

const TErrorCase errorCases[] = {
    {"out_of_window", {hexRecord(0x1000, 0x00, bytes({1}))}, {}, 301, "data out of specified range"},
    {"segment_with_count_4",
     {hexRecord(0, 0x02, bytes({0x10, 0, 0, 0})), data4},
     {},
     302,
     "illegal segment declaration"},
    {"segment_with_address",
     {hexRecord(2, 0x02, bytes({0x10, 0})), data4},
     {},
     302,
     "illegal segment declaration"},
    {"linear_with_count_4",
     {hexRecord(0, 0x04, bytes({0, 0, 0, 0})), data4},
     {},
     303,
     "illeagal linear offset declaration"},
    {"type_99", {data4, hexRecord(0, 0x63, {})}, {}, 304, "unsupported command \"99\""},
    {"type_03", {data4, hexRecord(0, 0x03, bytes({0, 0, 0, 0}))}, {}, 305, "unsupported command <03>"},
    {"type_05", {data4, hexRecord(0, 0x05, bytes({0, 0, 0, 0}))}, {}, 305, "unsupported command <05>"},
    {"type_AB_upper_case", {data4, hexRecord(0, 0xAB, {})}, {}, 305, "unsupported command <AB>"},
    {"no_lines", {}, {}, 306, "no data found"},
    {"only_end_record", {endRecord()}, {}, 307, "no data at all"},
    {"all_outside_ignored",
     {hexRecord(0x2000, 0x00, bytes({1, 2}))},
     {0, 0x1000, 0, 0xFFF, true},
     307,
     "no data at all"},
    {"first_address_past_buffer",
     {hexRecord(0x0100, 0x00, bytes({1}))},
     {0, 0x100, 0, 0xFFF, false},
     308,
     "data exceeds buffer size"},
    {"below_bufOff_inside_window",
     {hexRecord(0x0010, 0x00, bytes({1}))},
     {0x100, 0x100, 0, 0xFFF, false},
     308,
     "data exceeds buffer size"},
    {"blank_line_in_middle", {data4, QString(), endRecord()}, {}, 401, "data string is too short for iHEX"},
    {"whitespace_only", {QStringLiteral(" \t \r")}, {}, 401, "data string is too short for iHEX"},
    {"ten_characters", {QStringLiteral(":00000001F")}, {}, 401, "data string is too short for iHEX"},
    {"no_colon", {QStringLiteral("00000001FF0")}, {}, 402, "format violation \":\""},
    {"no_colon_before_non_hex", {QStringLiteral("X00000G01FF")}, {}, 402, "format violation \":\""},
    {"even_length", {QStringLiteral(":00000001FF0")}, {}, 403, "number of digits is not even"},
    {"non_hex_digit", {QStringLiteral(":0000000GFF")}, {}, 404, "non hex digit(s) found"},
    {"del_character_kept", {QStringLiteral(":00000001FF\x7F")}, {}, 403, "number of digits is not even"},
    {"bad_checksum", {QStringLiteral(":00000001FE")}, {}, 405, "data checksum"},
    {"count_disagrees_with_length", {QStringLiteral(":02000000FE")}, {}, 406, "data length"},
    // 252 data bytes decode to 257 bytes: more than the record buffer holds.
    {"record_over_256_bytes", {hexRecord(0, 0x00, QByteArray(252, 'x'))}, {}, 406, "data length"},
};

class HexReaderErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(HexReaderErrors, ReportsCodeAndMessage) {
  const TErrorCase &c = GetParam();
  const THexLoad load = loadHex(c.lines, c.window);
  EXPECT_EQ(load.result, c.code);
  EXPECT_EQ(hErrorObject().cod, c.code);
  EXPECT_EQ(hErrorObject().msg, QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(Table, HexReaderErrors, testing::ValuesIn(errorCases), TCaseName());

TEST(HexReaderErrors, FirstErrorIsKeptAndItsRecordIsFinished) {
  // Byte 0x0F lies below the window (301); the rest of that record is still
  // stored, the next record is not read, and its later 308 does not replace 301.
  const THexLoad load = loadHex(
      {hexRecord(0x000F, 0x00, bytes({0xA0, 0xA1, 0xA2, 0xA3})), hexRecord(0x0100, 0x00, bytes({0xB0}))},
      {0x10, 0x10, 0x10, 0xFFF, false});
  EXPECT_EQ(load.result, 301);
  EXPECT_EQ(hErrorObject().msg, QStringLiteral("data out of specified range"));
  EXPECT_EQ(load.byt, 3u);
  EXPECT_EQ(load.aLo, 0x10u);
  EXPECT_EQ(load.aHi, 0x12u);
  EXPECT_EQ(load.buf.left(3), bytes({0xA1, 0xA2, 0xA3}));
}

TEST(HexReaderErrors, NextReadClearsTheErrorObject) {
  loadHex({QStringLiteral("garbage line")});
  ASSERT_NE(hErrorObject().cod, 0);
  const THexLoad load = loadHex({data4, endRecord()});
  EXPECT_EQ(load.result, 0);
  EXPECT_EQ(hErrorObject().cod, 0);
  EXPECT_TRUE(hErrorObject().msg.isEmpty());
}

TEST(HexReaderErrors, NothingStoredLeavesTheAddressLimitsAtTheirStart) {
  const THexLoad load = loadHex({endRecord()});
  EXPECT_EQ(load.byt, 0u);
  EXPECT_EQ(load.aLo, 0x7FFFFFFFu);
  EXPECT_EQ(load.aHi, 0u);
}

} // namespace
