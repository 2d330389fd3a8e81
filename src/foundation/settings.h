#pragma once
// INI settings: sections and key=value lines, names compared without case.
// Reading a missing key writes its default back, so the file documents
// itself after the first start. Files are rewritten atomically.
#include <QString>

// The value of key, or empty when the key or the file is missing.
QString INI_ReadRaw(const QString &file, const QString &section, const QString &key);
// Writes key=value, creating file and section as needed. False when the
// file cannot be written (reported once in the log).
bool INI_WriteValue(const QString &file, const QString &section, const QString &key, const QString &value);
QString INI_ReadValue(const QString &file, const QString &section, const QString &key,
                      const QString &defaultValue);

// The same on the tool's own settings file (SYS_Facts().AppSettings).
QString CFG_ReadValue(const QString &section, const QString &key, const QString &defaultValue);
bool CFG_WriteValue(const QString &section, const QString &key, const QString &value);
