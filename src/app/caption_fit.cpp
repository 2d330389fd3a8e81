#include "app/caption_fit.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>

namespace {
constexpr int largest = 40;
constexpr int smallest = 5;
} // namespace

// Each trial size costs a font engine (with fallbacks for symbols such as
// the arrows), so the search starts where one measure at the largest size
// puts the boundary and steps from there: the size found is the scan's
// from 40 downwards, since a caption that fits also fits smaller.
int DSP_FitCaptionSize(const QFont &font, const QString &text, QSize box) {
  QFont trial = font;
  const auto fits = [&](int size) {
    trial.setPointSize(size);
    const QFontMetrics metrics(trial);
    return metrics.horizontalAdvance(text) < box.width() && metrics.height() < box.height();
  };
  if (fits(largest))
    return largest;
  QFont measured = font;
  measured.setPointSize(largest);
  const QFontMetricsF atLargest(measured);
  const qreal width = std::max<qreal>(atLargest.horizontalAdvance(text), 1);
  const qreal scale = std::min(box.width() / width, box.height() / std::max<qreal>(atLargest.height(), 1));
  int size = std::clamp(int(largest * scale), smallest, largest - 1);
  while (size < largest - 1 && fits(size + 1))
    ++size;
  while (size >= smallest && !fits(size))
    --size;
  return size < smallest ? smallest - 1 : size;
}
