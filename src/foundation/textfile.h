#pragma once
// Text files as lists of lines: the encoding is found by the byte-order
// mark, lines end at CR LF, LF or CR, and files are written whole or not at
// all (temporary file, then rename).
#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TTextEncoding { Ansi, Utf8, Utf8Bom, Utf16LE, Utf16BE };

// A byte-order mark selects UTF-8 or UTF-16; without one the data is read
// in fallback. A final line end adds no empty line.
QStringList TXT_DecodeLines(const QByteArray &data, TTextEncoding *found = nullptr,
                            TTextEncoding fallback = TTextEncoding::Ansi);
// Byte-order mark for Utf8Bom and Utf16*, CR LF after every line.
QByteArray TXT_EncodeLines(const QStringList &lines, TTextEncoding enc);

// The largest text files the tool takes, refused by their size before a
// byte is read: a HEX image of the whole program space takes about 2 MB,
// wrapped and sealed about 6 MB; settings, dictionaries and parameter lists
// stay far below.
constexpr qint64 TXT_MaxFirmwareBytes = qint64{16} << 20;
constexpr qint64 TXT_MaxTextBytes = qint64{16} << 20;

// False when the file cannot be read, is no regular file (a device, a FIFO)
// or is larger than maxBytes; lines are then left empty and error, when
// given, says why.
bool TXT_ReadFile(const QString &path, QStringList &lines, TTextEncoding *found = nullptr,
                  qint64 maxBytes = TXT_MaxTextBytes, QString *error = nullptr);
// False when the file cannot be written; an existing file then stays as it was.
bool TXT_WriteFile(const QString &path, const QStringList &lines, TTextEncoding enc);
