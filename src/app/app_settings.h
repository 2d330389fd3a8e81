#pragma once
// The window's settings in the tool's INI file, always stored as UTF-16.
#include "foundation/settings_file.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

struct TAppSettings {
  bool autoQuit = true;
  bool menuAutoHotKeys = false;
  // Shows the Language menu's display modes (text, ID, tag).
  bool translator = false;
};

// Reads (writing back missing defaults), places the window and hands the
// configured device to the link supervisor.
TAppSettings SYS_LoadSettings(QWidget &window);
// Only when the file exists: window bounds and the port's current device.
void SYS_SaveSettings(const QWidget &window);
// The language the user picked in the Language menu, for the next start;
// empty when none was picked.
QString SYS_KeptLanguage();
void SYS_KeepLanguage(const QString &language);
// Each coordinate held to 0 ... desktop size - 1.
QPoint SYS_ClampOnDesktop(QPoint position, const QRect &desktop);
