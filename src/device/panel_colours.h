#pragma once
// The named colours of the instrument panel: key states, LEDs, the device
// and update shapes. One place, so every part of the panel speaks alike.
#include <QColor>

inline const QColor PANEL_Gray{128, 128, 128};
inline const QColor PANEL_Lime{0, 255, 0};
inline const QColor PANEL_Yellow{255, 255, 0};
inline const QColor PANEL_Green{0, 128, 0};
inline const QColor PANEL_Red{255, 0, 0};
inline const QColor PANEL_Silver{192, 192, 192};
inline const QColor PANEL_Orange{255, 128, 0};
inline const QColor PANEL_Aqua{0, 255, 255};
inline const QColor PANEL_Black{0, 0, 0};
