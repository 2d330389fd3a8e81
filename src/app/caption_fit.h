#pragma once
// Key captions are drawn as large as they fit inside their label.
#include <QFont>
#include <QSize>
#include <QString>

// The largest point size from 40 down to 5 at which text is narrower and
// lower than box; 4 when none is.
int DSP_FitCaptionSize(const QFont &font, const QString &text, QSize box);
