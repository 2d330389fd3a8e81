#pragma once
// The instrument's identity as command 0x16/0x0200 returns it.
#include <QDateTime>
#include <QString>
#include <cstdint>

struct TDEVICE_INFO {
  uint32_t eBits = 0;
  int eCod = 0;
  uint32_t upTime = 0;
  uint32_t opTime = 0; // seconds
  int features = 0;
  uint32_t serial = 0;
  QString vers;
  QString proj;
  QString hard;
  QString pcbID;
  int pcbIdx = 0;
  int prodY = 0;
  int prodM = 0;
  QString featCOD;
  QString sid; // 28 hex characters when present
  // From sid; all 0 unless it is exactly 28 characters long.
  uint16_t buildID = 0;
  uint32_t uniqueID = 0;
  uint32_t stp1 = 0;
  uint32_t stp2 = 0;
  double stamp = 0; // days since 30 December 1899, time of day as fraction
};

// One identity command; DEV().lastResult tells whether it succeeded. A failed
// or short reply leaves numbers 0 and texts empty.
TDEVICE_INFO DEV_ReadIdentity();
// The identity record from a reply body.
TDEVICE_INFO DEV_ParseIdentity(QByteArray body);
// buildID, uniqueID and the stamp from sid (a firmware image's SID too).
void DEV_SplitSid(TDEVICE_INFO &info);
// A build stamp as local date and time; invalid for 0 or a value outside
// the calendar.
QDateTime DEV_StampToDateTime(double stamp);
