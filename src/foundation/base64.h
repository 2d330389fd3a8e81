#pragma once
// Base64 (standard alphabet, "=" filling) in lines of 76 characters, used to
// wrap sealed text so that it survives mail and editors.
#include <QByteArray>
#include <QStringList>

QStringList B64_Encode(const QByteArray &bytes);
// Line by line: "=" ends its line, any other character outside the alphabet
// ends the whole decoding and the bytes decoded so far are the result.
QByteArray B64_Decode(const QStringList &lines);

// Replaces the lines by the Base64 of their ANSI text with CR LF line ends;
// false when there was nothing to encode.
bool B64_EncodeText(QStringList &lines);
// Replaces the lines by the decoded text, read by its byte-order mark if it
// has one, else as ANSI.
void B64_DecodeText(QStringList &lines);
