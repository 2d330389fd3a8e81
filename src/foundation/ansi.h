#pragma once
// The ANSI code page of the tool's 8-bit text: the page a Windows system
// uses for the user's locale (1251 for Cyrillic, 1250 for Central European,
// ...), so that parameter lists read the same here and on such a system.
// Windows-1252 until another is chosen; only single-byte pages are offered.
#include <QByteArray>
#include <QLocale>
#include <QString>

// The page Windows takes for this locale; 1252 for every other one.
int ANSI_CodePageFor(const QLocale &locale);
// False, with the page left as it was, for a page the tool cannot convert.
bool ANSI_SetCodePage(int page);
int ANSI_CodePage();

// One byte per UTF-16 code unit; a unit the page has no byte for becomes '?'.
QByteArray ANSI_Encode(const QString &text);
// Every byte has a character: a byte the page leaves undefined (0x81 0x8D
// 0x8F 0x90 0x9D in 1252) maps to the control of the same number, so
// decoding and encoding again gives back the original bytes.
QString ANSI_Decode(const QByteArray &bytes);
