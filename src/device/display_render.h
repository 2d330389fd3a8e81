#pragma once
// The instrument's display text drawn dot by dot into the window's image.
#include <QByteArray>
#include <QColor>
#include <QImage>

constexpr int DSP_ImageWidth = 500;
constexpr int DSP_ImageHeight = 200;

inline const QColor DSP_BackgroundColour{209, 209, 163};
inline const QColor DSP_CellColour{177, 210, 138};
inline const QColor DSP_DotColour{48, 48, 48};
inline const QColor DSP_FrameColour{0, 0, 0};

// A display image of the window's size, as DSP_Clear leaves it; one
// picture shared by every caller until it is drawn on.
QImage DSP_BlankImage();
// Draws a display reply (LE16 columns, LE16 rows, the codes row by row).
// A reply without columns or rows, or one too large for the image, leaves
// the image as it was.
void DSP_Render(const QByteArray &reply, QImage &image);
// The cell colour inside a one-pixel black frame.
void DSP_Clear(QImage &image);
