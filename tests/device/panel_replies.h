#pragma once
// Front-panel status and display replies as the instrument sends them.
#include "device/panel_status.h"
#include "foundation/bytes.h"

struct TStatusFields {
  uint8_t sysLed = 0;
  uint8_t outlineBits = 0;
  uint8_t alertBits = 0;
  QByteArray keyStates = QByteArray(6, 0);
  uint32_t operatingSeconds = 0;
  uint32_t magic = PANEL_StatusMagic;
};

inline QByteArray PANEL_TestStatusReply(const TStatusFields &f) {
  QByteArray reply;
  BYT_AppendLE(reply, 4, f.magic);
  reply.append(6, '\x5A'); // unused bytes, not zero so a shifted read shows
  BYT_AppendLE(reply, 1, f.sysLed);
  reply.append(3, '\x5A');
  BYT_AppendLE(reply, 1, f.outlineBits);
  BYT_AppendLE(reply, 1, f.alertBits);
  BYT_AppendPiece(reply, f.keyStates);
  QByteArray counters(23, '\x5A');
  BYT_AppendLE(counters, 4, f.operatingSeconds);
  BYT_AppendPiece(reply, counters);
  return reply;
}

inline QByteArray PANEL_TestDisplayReply(int columns, int rows, const QByteArray &text) {
  QByteArray reply;
  BYT_AppendLE(reply, 2, uint32_t(columns));
  BYT_AppendLE(reply, 2, uint32_t(rows));
  return reply + text;
}
