#pragma once
// The tool's INI file, shared by the window and the command line.
#include <QString>

// Korvanite.ini in the work folder; in the per-user folder when the tool's
// own folder cannot be written.
QString SYS_SettingsFile();
// Creates the file with "[Config]" when missing and re-saves a file in any
// other encoding as UTF-16, keeping its lines. False when it cannot.
bool SYS_PrepareSettingsFile(const QString &path);
