#pragma once
// One parameter descriptor as the instrument sends it, and the instrument's
// 8-bit character set of names, units and value texts.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct TPRM_DATA {
  int32_t idx = 0;
  int32_t cod = 0;
  int32_t flg = 0;
  int32_t xfg = 0;
  int32_t len = 0;
  int32_t fmt = 0;
  int32_t min = 0;
  int32_t max = 0;
  int32_t def = 0;
  int32_t zOrder = 0;
  int32_t lstCod = 0;
  int32_t nxtCod = 0;
  int32_t val = 0;
  QString asc; // ANSI text, shown by format kind 10
  int32_t src = 0;
  int32_t eep = 0;
  QString uni;
  std::array<QString, 10> nam; // nam0 ... nam9; the tool shows nam0
};

// Flags bit 12: the instrument computes the value itself (a measurement, an
// hour counter); a write cannot set it.
constexpr int32_t PRM_LiveFlag = 0x1000;
inline bool PRM_IsReadOnly(const TPRM_DATA &d) { return (d.flg & PRM_LiveFlag) != 0; }

// Takes the next descriptor piece from the head of bytes. What the piece
// lacks reads as 0 and empty texts; no piece gives an all-zero descriptor.
TPRM_DATA PRM_ParseDescriptor(QByteArray &bytes);
// One character per byte: degree and cube signs, Cyrillic capitals at
// 0x80..0x9F and four Ukrainian/Russian letters; every other byte as Latin-1.
QString PRM_DecodeText(const QByteArray &text);
