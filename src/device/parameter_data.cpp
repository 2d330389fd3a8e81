#include "device/parameter_data.h"

#include "foundation/ansi.h"
#include "foundation/bytes.h"

namespace {
// Numbers go on the wire unsigned and are stored as they are.
int32_t take(QByteArray &bytes, int count) { return static_cast<int32_t>(BYT_TakeLE(bytes, count)); }

QChar instrumentChar(uint8_t byte) {
  switch (byte) {
  case 0x01: return QChar(0x00B0);
  case 0x05: return QChar(0x00B3);
  case 0xCB: return QChar(0x0401);
  case 0xCF: return QChar(0x0407);
  case 0xEB: return QChar(0x0451);
  case 0xEF: return QChar(0x0457);
  default: break;
  }
  if (byte >= 0x80 && byte <= 0x9F)
    return QChar(char16_t(0x0410 + (byte - 0x80)));
  return QChar(char16_t(byte));
}
} // namespace

QString PRM_DecodeText(const QByteArray &text) {
  QString result;
  result.reserve(text.size());
  for (const char byte : text)
    result.append(instrumentChar(static_cast<uint8_t>(byte)));
  return result;
}

TPRM_DATA PRM_ParseDescriptor(QByteArray &bytes) {
  QByteArray piece = BYT_TakePiece(bytes);
  TPRM_DATA d;
  d.idx = take(piece, 2);
  d.cod = take(piece, 2);
  d.flg = take(piece, 2);
  d.xfg = take(piece, 2);
  d.len = take(piece, 2);
  d.fmt = take(piece, 2);
  d.min = take(piece, 4);
  d.max = take(piece, 4);
  d.def = take(piece, 4);
  d.zOrder = take(piece, 1);
  d.lstCod = take(piece, 2);
  d.nxtCod = take(piece, 2);
  d.val = take(piece, 4);
  d.asc = ANSI_Decode(BYT_TakePiece(piece));
  d.src = take(piece, 4);
  d.eep = take(piece, 2);
  d.uni = PRM_DecodeText(BYT_TakePiece(piece));
  for (QString &name : d.nam)
    name = PRM_DecodeText(BYT_TakePiece(piece));
  return d;
}
