#pragma once
// The window's settings in the tool's INI file, always stored as UTF-16.
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

struct TAppSettings {
  bool autoQuit = true;
  bool menuAutoHotKeys = false;
};

// Korvanite.ini in the work folder; in the per-user folder when the tool's
// own folder cannot be written.
QString SYS_SettingsFile();
// Creates the file with "[Config]" when missing and re-saves a file in any
// other encoding as UTF-16, keeping its lines. False when it cannot.
bool SYS_PrepareSettingsFile(const QString &path);
// Reads (writing back missing defaults), places the window and hands the
// configured device to the link supervisor.
TAppSettings SYS_LoadSettings(QWidget &window);
// Only when the file exists: window bounds and the port's current device.
void SYS_SaveSettings(const QWidget &window);
// Each coordinate held to 0 ... desktop size - 1.
QPoint SYS_ClampOnDesktop(QPoint position, const QRect &desktop);
