#pragma once
// Building HEX lines and running the reader for the tests.
#include "hexfile/hex_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

// A well-formed record line with its checksum.
inline QString hexRecord(uint16_t address, uint8_t type, const QByteArray &data) {
  QByteArray bytes;
  bytes.append(static_cast<char>(data.size()));
  bytes.append(static_cast<char>(address >> 8));
  bytes.append(static_cast<char>(address & 0xFF));
  bytes.append(static_cast<char>(type));
  bytes.append(data);
  uint8_t sum = 0;
  for (const char b : bytes)
    sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
  bytes.append(static_cast<char>(-sum));
  return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
}

inline QString endRecord() { return QStringLiteral(":00000001FF"); }

struct THexWindow {
  uint32_t bufOff = 0;
  uint32_t bufSiz = 0x1000;
  uint32_t adrMin = 0;
  uint32_t adrMax = 0xFFF;
  bool ignoreRange = false;
};

struct THexLoad {
  int32_t result = -1;
  uint32_t byt = 0;
  uint32_t aLo = 0;
  uint32_t aHi = 0;
  QByteArray buf;
  QByteArray mask;
};

inline THexLoad loadHex(const QStringList &lines, const THexWindow &w = {}) {
  THexLoad load;
  load.buf = QByteArray(static_cast<qsizetype>(w.bufSiz), static_cast<char>(0xFF));
  load.mask = QByteArray(static_cast<qsizetype>(w.bufSiz), '\0');
  load.result = hLoadFromTSLHex(lines, load.buf, &load.mask, w.bufOff, w.bufSiz, w.adrMin, w.adrMax, load.byt,
                                load.aLo, load.aHi, w.ignoreRange);
  return load;
}

// Names parameterised cases after the name field of their table row.
struct TCaseName {
  template <class Case> std::string operator()(const testing::TestParamInfo<Case> &info) const {
    return info.param.name;
  }
};
