// The display mirror as pixels: where glyphs, cells and the frame land for
// the display sizes the instrument may report, and which replies leave the
// last picture alone.
#include "device/display_render.h"
#include "foundation/bytes.h"

#include <gtest/gtest.h>

namespace {
QByteArray displayReply(int columns, int rows, const QByteArray &text) {
  QByteArray reply;
  BYT_AppendLE(reply, 2, uint32_t(columns));
  BYT_AppendLE(reply, 2, uint32_t(rows));
  return reply + text;
}

QByteArray blankText(int count) { return QByteArray(count, ' '); }

QImage rendered(const QByteArray &reply) {
  QImage image = DSP_BlankImage();
  DSP_Render(reply, image);
  return image;
}

QColor at(const QImage &image, int x, int y) { return image.pixelColor(x, y); }

// "A" from its column bytes, leftmost column last.
constexpr uint8_t letterA[5] = {0x7E, 0x11, 0x11, 0x11, 0x7E};
bool letterADot(int column, int row) { return ((letterA[4 - column] >> row) & 1) != 0; }

TEST(DisplayRender, TwentyByFourPlacesEveryDotOfAGlyph) {
  // "A" in the first and in the last cell of a 20 x 4 display: dot pitch
  // 4 x 5, dots 3 x 4, first glyph at (12, 12), cells 24 x 45 apart.
  QByteArray text = blankText(80);
  text[0] = 'A';
  text[79] = 'A';
  const QImage image = rendered(displayReply(20, 4, text));
  for (const auto &[originX, originY] : {std::pair{12, 12}, std::pair{12 + 19 * 24, 12 + 3 * 45}})
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 8; ++r) {
        const int x = originX + c * 4;
        const int y = originY + r * 5;
        const QColor dot = letterADot(c, r) ? DSP_DotColour : DSP_CellColour;
        EXPECT_EQ(at(image, x, y), dot) << x << "," << y;
        EXPECT_EQ(at(image, x + 2, y + 3), dot) << x << "," << y;
        // The gap to the right of and below each dot.
        EXPECT_EQ(at(image, x + 3, y), DSP_CellColour) << x << "," << y;
        EXPECT_EQ(at(image, x, y + 4), DSP_CellColour) << x << "," << y;
      }
}

TEST(DisplayRender, CellsBackgroundAndFrame) {
  const QImage image = rendered(displayReply(20, 4, blankText(80)));
  struct TPoint {
    int x, y;
    QColor colour;
  };
  const TPoint points[] = {
      {0, 0, DSP_FrameColour},          {499, 199, DSP_FrameColour},    {250, 0, DSP_FrameColour},
      {1, 1, DSP_BackgroundColour},     {9, 10, DSP_BackgroundColour},  {10, 10, DSP_CellColour},
      {31, 52, DSP_CellColour},         {32, 52, DSP_BackgroundColour}, {31, 53, DSP_BackgroundColour},
      {34, 55, DSP_CellColour},         {487, 187, DSP_CellColour},     {488, 187, DSP_BackgroundColour},
      {498, 198, DSP_BackgroundColour},
  };
  for (const TPoint &p : points)
    EXPECT_EQ(at(image, p.x, p.y), p.colour) << p.x << "," << p.y;
}

struct TGeometryCase {
  int columns, rows;
  int sx, sy, ox, oy;
};
void PrintTo(const TGeometryCase &c, std::ostream *out) { *out << c.columns << 'x' << c.rows; }

class DisplayGeometry : public ::testing::TestWithParam<TGeometryCase> {};

TEST_P(DisplayGeometry, FirstColumnOfAnELandsAtTheMargin) {
  // "E" has a full left column and nothing at column 1 row 1.
  const TGeometryCase g = GetParam();
  QByteArray text = blankText(g.columns * g.rows);
  text[0] = 'E';
  const QImage image = rendered(displayReply(g.columns, g.rows, text));
  const bool tiny = g.sx < 2 || g.sy < 2;
  const int w = tiny ? g.sx : g.sx - 1;
  const int h = tiny ? g.sy : g.sy - 1;
  EXPECT_EQ(at(image, g.ox, g.oy), DSP_DotColour);
  EXPECT_EQ(at(image, g.ox + w - 1, g.oy + g.sy + h - 1), DSP_DotColour);
  EXPECT_NE(at(image, g.ox - 1, g.oy), DSP_DotColour);
  EXPECT_NE(at(image, g.ox + w, g.oy + g.sy), DSP_DotColour);
  EXPECT_NE(at(image, g.ox, g.oy + 7 * g.sy), DSP_DotColour);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DisplayGeometry,
    ::testing::Values(TGeometryCase{20, 4, 4, 5, 12, 12}, TGeometryCase{16, 2, 5, 11, 12, 6},
                      TGeometryCase{1, 1, 83, 22, 42, 12}, TGeometryCase{83, 22, 1, 1, 1, 1}),
    [](const auto &size) {
      return "Columns" + std::to_string(size.param.columns) + "Rows" + std::to_string(size.param.rows);
    });

TEST(DisplayRender, ShortReplyDrawsItsRowsAndPadsTheLastWithBlanks) {
  const QImage shortReply = rendered(displayReply(3, 2, "AB"));
  EXPECT_EQ(shortReply, rendered(displayReply(3, 2, "AB    ")));
  EXPECT_NE(shortReply, rendered(displayReply(3, 2, blankText(6))));
}

TEST(DisplayRender, TextBeyondTheDisplayIsIgnored) {
  EXPECT_EQ(rendered(displayReply(3, 1, "ABCDEF")), rendered(displayReply(3, 1, "ABC")));
}

TEST(DisplayRender, RepliesThatCannotBeShownLeaveTheImage) {
  QImage last = DSP_BlankImage();
  DSP_Render(displayReply(20, 4, "last picture"), last);
  const QByteArray replies[] = {
      {},
      QByteArray("\x14", 1),
      displayReply(0, 4, "ABCD"),
      displayReply(20, 0, "ABCD"),
      displayReply(84, 1, "ABCD"),  // less than a pixel per dot column
      displayReply(20, 23, "ABCD"), // or per dot row
      displayReply(0xFFFF, 0xFFFF, "ABCD"),
  };
  for (const QByteArray &reply : replies) {
    QImage image = last;
    DSP_Render(reply, image);
    EXPECT_EQ(image, last) << BYT_ToHex(reply).toStdString();
  }
}

TEST(DisplayRender, ClearFillsCellsInsideABlackFrame) {
  QImage image(500, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  DSP_Clear(image);
  EXPECT_EQ(image, DSP_BlankImage());
  EXPECT_EQ(at(image, 0, 100), DSP_FrameColour);
  EXPECT_EQ(at(image, 499, 199), DSP_FrameColour);
  EXPECT_EQ(at(image, 1, 1), DSP_CellColour);
  EXPECT_EQ(at(image, 498, 198), DSP_CellColour);
}
} // namespace
