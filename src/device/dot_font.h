#pragma once
// The 5 x 8 dot font of the mirrored display: one glyph for each code of
// the instrument's 8-bit character set.
#include <array>
#include <cstddef>
#include <cstdint>

// Byte 4 is the leftmost dot column and byte 0 the rightmost; bit k of a
// column byte is dot row k counted from the top. Bytes 5 to 7 stay 0.
using TDotGlyph = std::array<uint8_t, 8>;
constexpr int DSP_GlyphColumns = 5;
constexpr int DSP_GlyphRows = 8;

const TDotGlyph &DSP_Glyph(uint8_t code);
// Whether the dot in `column` (0 = leftmost) and `row` (0 = top) is lit.
bool DSP_GlyphDot(const TDotGlyph &glyph, int column, int row);
