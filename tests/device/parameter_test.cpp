// Parameter descriptors, the instrument's character set, value formatting
// and the value-text cache, against the simulated instrument.
#include "device/parameter_access.h"
#include "device/parameter_format.h"
#include "device_link_fixture.h"
#include "foundation/bytes.h"

namespace {

TEST(ParameterText, InstrumentCharacterSet) {
  EXPECT_EQ(PRM_DecodeText(QByteArray("\x01\x05\x80\x9F\xCB\xCF\xEB\xEF", 8)), QStringLiteral("°³АЯЁЇёї"));
  EXPECT_EQ(PRM_DecodeText(QByteArray("A z\xA0\xFC\x8C", 6)), QStringLiteral("A z\u00A0üМ"));
}

TPRM_DATA descriptor(int fmt, int32_t min, int32_t max, int32_t def = 0) {
  TPRM_DATA d;
  d.fmt = fmt;
  d.min = min;
  d.max = max;
  d.def = def;
  d.asc = QStringLiteral("Halle 3");
  return d;
}

struct TFormatCase {
  const char *label;
  TPRM_DATA d;
  int32_t value;
  const char *text;
};
void PrintTo(const TFormatCase &c, std::ostream *out) { *out << c.label; }

const TFormatCase formatCases[] = {
    {"SignedRangeOneDecimal", descriptor(0x0001, -50, 1000), 123, "+012.3"},
    {"SignedRangeNegative", descriptor(0x0001, -50, 1000), -7, "-000.7"},
    {"DashesOnlyFromKindOne", descriptor(0x0002, 0, 5000, 1234), 1234, "12.34"},
    {"KindOneValue", descriptor(0x0102, 0, 5000), 1234, "12.34"},
    {"KindOneDefault", descriptor(0x0102, 0, 5000, 77), 77, "----"},
    {"KindOneDefaultSigned", descriptor(0x0100, -99, 99, -99), -99, "---"},
    {"MoreDecimalsThanDigits", descriptor(0x0003, 0, 9), 5, "0.005"},
    {"EmptyRange", descriptor(0x0000, 0, 0), 0, "0"},
    {"Hex", descriptor(0x0800, 0, 0), 0x00AB12CD, "0x00AB12CD"},
    {"HexNegative", descriptor(0x0800, 0, 0), -1, "0xFFFFFFFF"},
    {"Hours", descriptor(0x0900, 0, 0), 7200, "000002,000"},
    {"Text", descriptor(0x0A00, 0, 0), 5, "Halle 3"},
    {"Empty", descriptor(0x0B00, 0, 0), 5, ""},
    {"Unknown", descriptor(0x0500, 0, 0), 5, "???"},
};

class ParameterFormat : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(ParameterFormat, FormatsAsTheInstrumentShows) {
  EXPECT_EQ(PRM_FormatValue(GetParam().value, GetParam().d), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParameterFormat, ::testing::ValuesIn(formatCases),
                         [](const ::testing::TestParamInfo<TFormatCase> &p) {
                           return std::string(p.param.label);
                         });

class ParameterLinkTest : public TDeviceLinkFixture {
protected:
  void SetUp() override {
    TDeviceLinkFixture::SetUp();
    PRM_ClearTextCache();
  }
  void TearDown() override {
    PRM_ClearTextCache();
    TDeviceLinkFixture::TearDown();
  }
  SimParameterSet &set() { return instrument().parameters(); }
};

TEST_F(ParameterLinkTest, DescriptorsReadByCodeAndInBatches) {
  const std::vector<SimParameter> all = set().parameters();
  EXPECT_EQ(PRM_Count(), int(all.size()));

  const TPRM_DATA volume = PRM_ReadByCode(1500);
  EXPECT_EQ(volume.cod, 1500);
  EXPECT_EQ(volume.nam[0], QStringLiteral("ОБЪЁМ ТРУБЫ"));
  EXPECT_EQ(volume.uni, QStringLiteral("m³"));
  EXPECT_EQ(volume.val, 12500);
  EXPECT_EQ(PRM_ReadByCode(4711).cod, 0) << "unknown code";

  // One reply holds several descriptors, fewer than asked when they do not fit.
  QByteArray batch = PRM_ReadDescriptors(0, int(all.size()));
  int parsed = 0;
  while (!batch.isEmpty()) {
    const TPRM_DATA d = PRM_ParseDescriptor(batch);
    EXPECT_EQ(d.idx, parsed);
    EXPECT_EQ(d.cod, all[size_t(parsed)].code);
    ++parsed;
  }
  EXPECT_GT(parsed, 1);
  EXPECT_LT(parsed, int(all.size()));
}

TEST(ParameterDescriptor, ShortPieceReadsAsZerosAndEmptyTexts) {
  QByteArray piece = BYT_FromLE(2, 7);
  BYT_AppendLE(piece, 2, 1200);
  QByteArray bytes;
  BYT_AppendPiece(bytes, piece);
  const TPRM_DATA d = PRM_ParseDescriptor(bytes);
  EXPECT_EQ(d.idx, 7);
  EXPECT_EQ(d.cod, 1200);
  EXPECT_EQ(d.fmt, 0);
  EXPECT_TRUE(d.nam[0].isEmpty());
  EXPECT_TRUE(bytes.isEmpty());
  EXPECT_EQ(PRM_ParseDescriptor(bytes).cod, 0) << "nothing left";
}

TEST_F(ParameterLinkTest, ValuesAreReadAndWrittenAsStored) {
  EXPECT_EQ(PRM_ReadValue(1103), 480123);
  EXPECT_EQ(PRM_ReadValue(1201), -7);
  EXPECT_TRUE(PRM_WriteValue(1200, -50, false));
  EXPECT_EQ(set().value(1200), -50);
  // The instrument clamps to its range: the echo differs, the write is not confirmed.
  EXPECT_FALSE(PRM_WriteValue(1200, 5000, false));
  EXPECT_EQ(set().value(1200), 1000);
  EXPECT_FALSE(PRM_WriteValue(4711, 1, false));
  EXPECT_EQ(instrument().lastRequest().body, QByteArray("\x67\x12\x01\x00\x00\x00\x00", 7));

  instrument().setFaults({.silence = true});
  EXPECT_EQ(PRM_Count(), 0);
  EXPECT_EQ(PRM_ReadValue(1103), 0);
}

TEST_F(ParameterLinkTest, ValueTextsAreFetchedOncePerConnection) {
  TPRM_DATA unit;
  unit.fmt = 0x9120;
  EXPECT_EQ(PRM_FormatValue(3, unit), QStringLiteral("\"Liter\""));
  const int fetched = instrument().framesReceived(0x1E, 0x0102);
  EXPECT_EQ(PRM_TextCache().size(), fetched - 1) << "count, then one exchange per entry";
  // Only the low byte of the value counts; an entry without text shows the value.
  EXPECT_EQ(PRM_FormatValue(0x1FF, unit), QStringLiteral("\"Maximum\""));
  EXPECT_EQ(PRM_ValueText(0x9120, 0x40, 0).text, QStringLiteral("?64?"));
  EXPECT_EQ(PRM_ValueText(0x9120, 0x10, 0).text, QStringLiteral("?16?")) << "entry 0x9130 has empty texts";
  const TPRM_VALUE_TEXT german = PRM_ValueText(0x9120, 2, 1);
  EXPECT_EQ(german.text, QStringLiteral("\"Ein\""));
  EXPECT_EQ(german.number, 2);
  EXPECT_EQ(instrument().framesReceived(0x1E, 0x0102), fetched) << "served from the cache";

  PRM_ClearTextCache();
  instrument().setFaults({.silence = true});
  EXPECT_EQ(PRM_FormatValue(3, unit), QStringLiteral("?3?"));
  EXPECT_TRUE(PRM_TextCache().isEmpty());
  instrument().setFaults({});
  EXPECT_EQ(PRM_FormatValue(3, unit), QStringLiteral("\"Liter\"")) << "the next lookup tries again";
}

} // namespace
