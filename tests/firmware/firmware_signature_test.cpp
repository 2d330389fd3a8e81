// Version and SID read out of a firmware image's identity block.
#include "firmware/firmware_resource.h"
#include "firmware/firmware_signature.h"
#include "firmware_files.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "sim_instrument.h"

#include <gtest/gtest.h>

namespace {
// The image without the records that hold the hex text.
QStringList withoutRecordsHolding(QStringList lines, const QString &hexPart) {
  lines.removeIf([&](const QString &line) { return line.contains(hexPart); });
  return lines;
}

TEST(FirmwareSignature, ReadsVersionAndSidOfTheGeneratedImage) {
  const TFW_SIGNATURE signature = FW_ReadSignature(FW_TestImage("G10.00", "0A0B0C0D0E0F1011121314151617"));
  EXPECT_TRUE(signature.ok);
  EXPECT_EQ(signature.version, QStringLiteral("G10.00"));
  EXPECT_EQ(signature.sid, QStringLiteral("0A0B0C0D0E0F1011121314151617"));
}

TEST(FirmwareSignature, LowerCaseHexReadsTheSame) {
  QStringList lines = FW_TestImage("g02.00");
  for (QString &line : lines)
    line = line.toLower();
  EXPECT_EQ(FW_ReadSignature(lines).version, QStringLiteral("g02.00"));
}

TEST(FirmwareSignature, MissingTagOrBadTextIsNoSignature) {
  // The word "ID" of the SID tag, as 49 44 00 00.
  const QStringList noSid = withoutRecordsHolding(FW_TestImage(), QStringLiteral("49440000"));
  const TFW_SIGNATURE partial = FW_ReadSignature(noSid);
  EXPECT_FALSE(partial.ok);
  EXPECT_EQ(partial.version, QStringLiteral("G01.05"));
  EXPECT_TRUE(partial.sid.isEmpty());

  QStringList broken = FW_TestImage();
  const bool checksumZero = broken[3].endsWith(QStringLiteral("00"));
  broken[3].chop(2);
  broken[3] += checksumZero ? QStringLiteral("01") : QStringLiteral("00");
  const TFW_SIGNATURE unreadable = FW_ReadSignature(broken);
  EXPECT_FALSE(unreadable.ok);
  EXPECT_TRUE(unreadable.version.isEmpty());
  EXPECT_FALSE(FW_ReadSignature({}).ok);
}

TEST(FirmwareSignature, EmbeddedResourceIsTheCarriedImage) {
  FW_InitResources();
  QStringList lines;
  ASSERT_TRUE(RES_LoadText(QStringLiteral("FIRMWARE"), &lines));
  EXPECT_EQ(STR_RemoveSpaces(lines.first()).toUpper(), QStringLiteral(":020000040000FA"));
  // The signature the build read is the one the carried image holds.
  const TFW_SIGNATURE carried = FW_ReadSignature(lines);
  const TFW_SIGNATURE embedded = FW_EmbeddedSignature();
  EXPECT_TRUE(embedded.ok);
  EXPECT_FALSE(embedded.version.isEmpty());
  EXPECT_EQ(embedded.version, carried.version);
  EXPECT_EQ(embedded.sid, carried.sid);
}

TEST(FirmwareSignature, SimulatorReportsTheImageInItsFlash) {
  SimInstrument instrument;
  const QString configuredSid = instrument.identity().sid;
  ASSERT_TRUE(instrument.loadFirmware(FW_TestImage("G03.10", "1111222233334444555566667777")));
  EXPECT_EQ(instrument.identity().vers, QStringLiteral("G03.10"));
  EXPECT_EQ(instrument.identity().sid, QStringLiteral("1111222233334444555566667777"));

  SimInstrument untouched;
  EXPECT_FALSE(untouched.loadFirmware({QStringLiteral("not hex")}));
  EXPECT_EQ(untouched.identity().sid, configuredSid);
}

struct TPatternCase {
  const char *name;
  const char *pattern;
  QByteArray stream;
  int maxLength;
  bool found;
  QByteArray text;
};
void PrintTo(const TPatternCase &c, std::ostream *out) { *out << c.name; }

class MemFindPattern : public ::testing::TestWithParam<TPatternCase> {};

TEST_P(MemFindPattern, MatchesAndCollects) {
  const TPatternCase &c = GetParam();
  const TPATTERN_MATCH match = MEM_FindPattern(QString::fromUtf8(c.pattern), c.stream, c.maxLength);
  EXPECT_EQ(match.found, c.found);
  EXPECT_EQ(match.text, c.text);
}

using namespace Qt::Literals::StringLiterals;
INSTANTIATE_TEST_SUITE_P(
    Wildcards, MemFindPattern,
    ::testing::Values(TPatternCase{"Plain", "V=", "xxV=12\0yyyy"_ba, 50, true, "V=12"_ba},
                      TPatternCase{"PlainIsCaseSensitive", "v=", "xxV=12\0yyyy"_ba, 50, false, {}},
                      TPatternCase{"Digit", "A#", "AxA7b\0cccc"_ba, 50, true, "A7b"_ba},
                      TPatternCase{"LetterOrDigit", "$$", "-+z9\0----"_ba, 50, true, "z9"_ba},
                      TPatternCase{"ZeroByte", "^Q", "Q\0Q\0\0\0\0"_ba, 50, true, "\0Q"_ba},
                      TPatternCase{"DfsvEitherCase", "|||", "abcdFsVx\0zzzz"_ba, 50, true, "dFsVx"_ba},
                      TPatternCase{"AnyByte", "a~c",
                                   "a\xFF"
                                   "c\0zzz"_ba,
                                   50, true,
                                   "a\xFF"
                                   "c"_ba},
                      TPatternCase{"Letter", "\u00A7\u00A7", "1-2x3yZ\0zzz"_ba, 50, true, "yZ"_ba},
                      TPatternCase{"HexDigit", "\u00B0\u00B0", "GgfA\0zzzz"_ba, 50, true, "fA"_ba},
                      TPatternCase{"LengthLimit", "K=", "K=123456789\0zz"_ba, 5, true, "K=123"_ba},
                      TPatternCase{"MatchLongerThanLimit", "KEY=", "KEY=1\0zz"_ba, 2, true, "KEY="_ba},
                      TPatternCase{"LastTwoPositionsNotTried", "K=", "xxK="_ba, 50, false, {}},
                      TPatternCase{"ThirdLastPositionTried", "K=", "xK=ab"_ba, 50, true, "K=ab"_ba},
                      TPatternCase{"StreamShorterThanPattern", "LONG", "LO"_ba, 50, false, {}}),
    [](const auto &param) { return std::string(param.param.name); });
} // namespace
