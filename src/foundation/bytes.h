#pragma once
// Byte strings: builders and readers for frames, ICSP payloads and HEX data.
// Multi-byte numbers are little-endian unless a name says BE.
#include <QByteArray>
#include <QString>
#include <cstdint>

void BYT_AppendLE(QByteArray &bytes, int count, uint32_t value);
void BYT_AppendBE(QByteArray &bytes, int count, uint32_t value);
QByteArray BYT_FromLE(int count, uint32_t value);
QByteArray BYT_FromBE(int count, uint32_t value);
// Appends the length header and the piece; a piece of 65536 bytes or more
// cannot be represented and clears the destination.
void BYT_AppendPiece(QByteArray &bytes, const QByteArray &piece);
// Readers remove what they read from the head. They never read past the end:
// a short string reads as if filled with zero bytes.
uint32_t BYT_TakeLE(QByteArray &bytes, int count);
int32_t BYT_TakeSignedLE(QByteArray &bytes, int count);
// count > 0: up to count bytes; otherwise the next length-prefixed piece,
// which stays in place (and an empty piece is returned) unless it is whole.
QByteArray BYT_Take(QByteArray &bytes, int count);
QByteArray BYT_TakePiece(QByteArray &bytes);
QByteArray BYT_PadRight(const QByteArray &bytes, char fill, int length);
QString BYT_ToHex(const QByteArray &bytes);
QByteArray STR_HexToBytes(const QString &text);
