// The dot font: the glyphs the instrument's documentation fixes, and that
// every code of its character set draws something of its own.
#include "device/dot_font.h"

#include <gtest/gtest.h>
#include <set>

namespace {
struct TFixedGlyph {
  uint8_t code;
  std::array<uint8_t, 5> bytes;
};

TEST(DotFont, FixedGlyphsByteForByte) {
  const TFixedGlyph fixed[] = {
      {'A', {0x7E, 0x11, 0x11, 0x11, 0x7E}},
      {'0', {0x3E, 0x45, 0x49, 0x51, 0x3E}},
      {0x01, {0x00, 0x00, 0x07, 0x05, 0x07}},
      {0x80, {0x7E, 0x09, 0x09, 0x09, 0x7E}},
  };
  for (const TFixedGlyph &f : fixed)
    for (size_t i = 0; i < f.bytes.size(); ++i)
      EXPECT_EQ(DSP_Glyph(f.code)[i], f.bytes[i]) << int(f.code) << " byte " << i;
}

TEST(DotFont, ByteFourIsTheLeftmostColumn) {
  // The degree sign sits in the top-left corner.
  const TDotGlyph &degree = DSP_Glyph(0x01);
  EXPECT_TRUE(DSP_GlyphDot(degree, 0, 0));
  EXPECT_TRUE(DSP_GlyphDot(degree, 2, 2));
  EXPECT_FALSE(DSP_GlyphDot(degree, 1, 1));
  EXPECT_FALSE(DSP_GlyphDot(degree, 4, 0));
  EXPECT_FALSE(DSP_GlyphDot(degree, 0, 3));
  EXPECT_FALSE(DSP_GlyphDot(degree, 5, 0));
  EXPECT_FALSE(DSP_GlyphDot(degree, 0, 8));
}

bool blank(const TDotGlyph &glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](uint8_t b) { return b == 0; });
}

TEST(DotFont, CharacterSetIsCoveredAndOnlyFiveColumnsUsed) {
  for (int code = 0; code < 256; ++code) {
    const TDotGlyph &glyph = DSP_Glyph(uint8_t(code));
    EXPECT_EQ(glyph[5] | glyph[6] | glyph[7], 0) << code;
    const bool printable = code == 0x01 || code == 0x05 || (code > 0x20 && code < 0x7F) || code >= 0x80;
    const bool space = code == 0x20 || code == 0xA0 || code == 0xAD;
    if (printable && !space) {
      EXPECT_FALSE(blank(glyph)) << std::hex << code;
    }
  }
  EXPECT_TRUE(blank(DSP_Glyph(' ')));
}

TEST(DotFont, LettersOfABlockAreAllDifferent) {
  // Catches a glyph copied onto its neighbour.
  const std::pair<int, int> blocks[] = {{'A', 'Z'}, {'a', 'z'}, {'0', '9'}, {0x80, 0x9F}, {0xC0, 0xFF}};
  for (const auto &[first, last] : blocks) {
    std::set<TDotGlyph> seen;
    for (int code = first; code <= last; ++code)
      EXPECT_TRUE(seen.insert(DSP_Glyph(uint8_t(code))).second) << std::hex << code;
  }
}
} // namespace
