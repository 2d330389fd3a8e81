#include "device/display_render.h"

#include "device/dot_font.h"
#include "foundation/bytes.h"
#include "foundation/log.h"

#include <QPainter>

namespace {
// A character cell is the glyph plus one column and one row of spacing.
constexpr int cellDotsX = DSP_GlyphColumns + 1;
constexpr int cellDotsY = DSP_GlyphRows + 1;

struct TDisplayGeometry {
  int columns = 0;
  int rows = 0;
  int sx = 0; // dot pitch
  int sy = 0;
  int ox = 0; // top-left corner of the first glyph
  int oy = 0;
  int dotWidth = 0;
  int dotHeight = 0;

  int cellWidth() const { return cellDotsX * sx; }
  int cellHeight() const { return cellDotsY * sy; }
};

TDisplayGeometry geometryFor(int columns, int rows, int width, int height) {
  TDisplayGeometry g;
  g.columns = columns;
  g.rows = rows;
  g.sx = width / (cellDotsX * columns);
  g.sy = height / (cellDotsY * rows);
  g.ox = (width - (cellDotsX * columns - 1) * g.sx) / 2;
  g.oy = (height - (cellDotsY * rows - 1) * g.sy) / 2;
  // Dots keep a one-pixel gap unless they are too small to spare it.
  const bool tiny = g.sx < 2 || g.sy < 2;
  g.dotWidth = tiny ? g.sx : g.sx - 1;
  g.dotHeight = tiny ? g.sy : g.sy - 1;
  return g;
}

void drawCells(QPainter &painter, const TDisplayGeometry &g) {
  for (int i = 0; i < g.rows; ++i)
    for (int j = 0; j < g.columns; ++j)
      painter.fillRect(j * g.cellWidth() + g.ox - 2, i * g.cellHeight() + g.oy - 2, g.cellWidth() - 2,
                       g.cellHeight() - 2, DSP_CellColour);
}

void drawFrame(QPainter &painter, int width, int height) {
  painter.fillRect(0, 0, width, 1, DSP_FrameColour);
  painter.fillRect(0, height - 1, width, 1, DSP_FrameColour);
  painter.fillRect(0, 0, 1, height, DSP_FrameColour);
  painter.fillRect(width - 1, 0, 1, height, DSP_FrameColour);
}

void drawGlyph(QPainter &painter, const TDisplayGeometry &g, uint8_t code, int x, int y) {
  const TDotGlyph &glyph = DSP_Glyph(code);
  for (int c = 0; c < DSP_GlyphColumns; ++c)
    for (int r = 0; r < DSP_GlyphRows; ++r)
      if (DSP_GlyphDot(glyph, c, r))
        painter.fillRect(x + c * g.sx, y + r * g.sy, g.dotWidth, g.dotHeight, DSP_DotColour);
}

void drawText(QPainter &painter, const TDisplayGeometry &g, QByteArray text) {
  for (int h = 0; h < g.rows && !text.isEmpty(); ++h) {
    const QByteArray row = BYT_PadRight(BYT_Take(text, g.columns), ' ', g.columns);
    for (int i = 0; i < g.columns; ++i)
      drawGlyph(painter, g, uint8_t(row[i]), i * g.cellWidth() + g.ox, h * g.cellHeight() + g.oy);
  }
}
} // namespace

QImage DSP_BlankImage() {
  // One picture shared by all: a new one would be allocated and filled at
  // every lost link.
  static const QImage blank = [] {
    QImage image(DSP_ImageWidth, DSP_ImageHeight, QImage::Format_RGB32);
    DSP_Clear(image);
    return image;
  }();
  return blank;
}

void DSP_Render(const QByteArray &reply, QImage &image) {
  QByteArray text = reply;
  const int columns = int(BYT_TakeLE(text, 2));
  const int rows = int(BYT_TakeLE(text, 2));
  if (columns <= 0 || rows <= 0)
    return;
  const int width = image.width();
  const int height = image.height();
  const TDisplayGeometry g = geometryFor(columns, rows, width, height);
  // Less than a pixel per dot: the reply cannot be shown (and its cell
  // count would be unbounded).
  if (g.sx < 1 || g.sy < 1) {
    LOG_Write(QStringLiteral("DSP_Render: display too large, columns=0x") +
              BYT_ToHex(BYT_FromBE(2, columns)) + QStringLiteral(" rows=0x") +
              BYT_ToHex(BYT_FromBE(2, rows)));
    return;
  }

  QImage picture(width, height, QImage::Format_RGB32);
  {
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), DSP_BackgroundColour);
    drawCells(painter, g);
    drawFrame(painter, width, height);
    drawText(painter, g, text);
  }
  image = picture;
}

void DSP_Clear(QImage &image) {
  if (image.isNull())
    return;
  QPainter painter(&image);
  painter.fillRect(image.rect(), DSP_CellColour);
  drawFrame(painter, image.width(), image.height());
}
