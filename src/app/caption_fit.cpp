#include "app/caption_fit.h"

#include <QFontMetrics>

int DSP_FitCaptionSize(const QFont &font, const QString &text, QSize box) {
  QFont trial = font;
  for (int size = 40; size >= 5; --size) {
    trial.setPointSize(size);
    const QFontMetrics metrics(trial);
    if (metrics.horizontalAdvance(text) < box.width() && metrics.height() < box.height())
      return size;
  }
  return 4;
}
