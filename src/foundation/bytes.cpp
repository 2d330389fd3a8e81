#include "foundation/bytes.h"

#include "foundation/strings.h"

namespace {

// Byte i of the value, least significant first; zero past the 32 bits.
char byteOf(uint32_t value, int i) { return i < 4 ? static_cast<char>((value >> (8 * i)) & 0xFF) : '\0'; }

uint8_t at(const QByteArray &bytes, qsizetype i) { return static_cast<uint8_t>(bytes.at(i)); }

constexpr int kShortPieceMax = 252;
constexpr int kMidPieceHead = 253;
constexpr int kMidPieceMax = 508;
constexpr int kLongPieceHead = 254;
constexpr int kLongPieceMax = 65535;

struct PieceHeader {
  qsizetype headerSize = 0; // 0: no readable header
  qsizetype dataSize = 0;
};

PieceHeader readPieceHeader(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return {};
  const uint8_t head = at(bytes, 0);
  if (head <= kShortPieceMax)
    return {1, head};
  if (head == kMidPieceHead && bytes.size() >= 2)
    return {2, kMidPieceHead + at(bytes, 1)};
  if (head == kLongPieceHead && bytes.size() >= 3)
    return {3, at(bytes, 1) | (at(bytes, 2) << 8)};
  return {};
}

} // namespace

void BYT_AppendLE(QByteArray &bytes, int count, uint32_t value) {
  for (int i = 0; i < count; ++i)
    bytes.append(byteOf(value, i));
}

void BYT_AppendBE(QByteArray &bytes, int count, uint32_t value) {
  for (int i = count - 1; i >= 0; --i)
    bytes.append(byteOf(value, i));
}

QByteArray BYT_FromLE(int count, uint32_t value) {
  QByteArray bytes;
  BYT_AppendLE(bytes, count, value);
  return bytes;
}

QByteArray BYT_FromBE(int count, uint32_t value) {
  QByteArray bytes;
  BYT_AppendBE(bytes, count, value);
  return bytes;
}

void BYT_AppendPiece(QByteArray &bytes, const QByteArray &piece) {
  const qsizetype size = piece.size();
  if (size <= kShortPieceMax) {
    BYT_AppendLE(bytes, 1, static_cast<uint32_t>(size));
  } else if (size <= kMidPieceMax) {
    BYT_AppendLE(bytes, 1, kMidPieceHead);
    BYT_AppendLE(bytes, 1, static_cast<uint32_t>(size - kMidPieceHead));
  } else if (size <= kLongPieceMax) {
    BYT_AppendLE(bytes, 1, kLongPieceHead);
    BYT_AppendLE(bytes, 2, static_cast<uint32_t>(size));
  } else {
    // Not representable; an empty result is easier to spot than a cut one.
    bytes.clear();
    return;
  }
  bytes.append(piece);
}

uint32_t BYT_TakeLE(QByteArray &bytes, int count) {
  if (count <= 0)
    return 0;
  const QByteArray head = BYT_Take(bytes, count);
  uint32_t value = 0;
  for (qsizetype i = qMin<qsizetype>(head.size(), 4) - 1; i >= 0; --i)
    value = (value << 8) | at(head, i);
  return value;
}

int32_t BYT_TakeSignedLE(QByteArray &bytes, int count) {
  const uint32_t value = BYT_TakeLE(bytes, count);
  // Counts of 8 and more are bytes here, not the bit widths the extension
  // also accepts; four bytes and more already hold the sign.
  return count < 4 ? INT_SignExtend(value, count) : static_cast<int32_t>(value);
}

QByteArray BYT_Take(QByteArray &bytes, int count) {
  if (count > 0) {
    const QByteArray head = bytes.left(count);
    bytes.remove(0, head.size());
    return head;
  }
  const PieceHeader header = readPieceHeader(bytes);
  // A cut piece is left in place rather than handed out short.
  if (header.headerSize == 0 || bytes.size() < header.headerSize + header.dataSize)
    return {};
  const QByteArray piece = bytes.mid(header.headerSize, header.dataSize);
  bytes.remove(0, header.headerSize + header.dataSize);
  return piece;
}

QByteArray BYT_TakePiece(QByteArray &bytes) { return BYT_Take(bytes, 0); }

QByteArray BYT_PadRight(const QByteArray &bytes, char fill, int length) {
  QByteArray padded = bytes;
  if (padded.size() < length)
    padded.append(length - padded.size(), fill);
  return padded;
}

QString BYT_ToHex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray STR_HexToBytes(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size() / 2);
  for (qsizetype i = 0; i + 1 < text.size(); i += 2)
    bytes.append(static_cast<char>(STR_HexToInt(text.mid(i, 2))));
  return bytes;
}
