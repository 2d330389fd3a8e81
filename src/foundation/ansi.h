#pragma once
// The ANSI code page the tool uses for 8-bit text is Windows-1252 on every
// platform, so files and device texts read the same on Linux and Windows.
#include <QByteArray>
#include <QString>

// One byte per UTF-16 code unit; a unit without a Windows-1252 byte becomes '?'.
QByteArray ANSI_Encode(const QString &text);
// Every byte has a character: the five bytes Windows-1252 leaves undefined
// (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the same number, so
// decoding and encoding again gives back the original bytes.
QString ANSI_Decode(const QByteArray &bytes);
