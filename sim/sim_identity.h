#pragma once
// The instrument's identity record as the identity command returns it.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct SimIdentity {
  uint32_t eBits = 0;
  uint16_t eCod = 0;
  uint32_t upTime = 3600;
  uint32_t opTime = 1234567;
  uint16_t features = 0;
  uint32_t serial = 4800123;
  QString vers = QStringLiteral("G1.05.0");
  QString proj = QStringLiteral("TMV-480Z");
  QString hard = QStringLiteral("TMV480Z-HW3");
  QString pcbID = QStringLiteral("PCB480-C");
  uint16_t pcbIdx = 3;
  uint16_t prodY = 2021;
  uint16_t prodM = 6;
  QString featCOD = QStringLiteral("STD");
  // Build number, unique id and the two halves of the build time, as hex.
  QString sid = QStringLiteral("0105CA97480000000000E6C7E640");
};

// LE32, LE16, LE32, LE32, LE16, LE32, four pieces, three LE16, two pieces.
QByteArray SIM_EncodeIdentity(const SimIdentity &identity);
