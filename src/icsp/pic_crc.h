#pragma once
// The CRC the programming executive's CRCP answers with: CRC-16 CCITT
// (polynomial 0x1021, start 0xFFFF, no reflection), over program memory in
// packed form, each 16-bit word least significant byte first.
#include <QByteArray>
#include <cstdint>

uint16_t PIC_CrcCcitt(const QByteArray &bytes, uint16_t crc = 0xFFFF);

// The CRC of count instructions from program address address, taken from a
// four-bytes-per-instruction image whose first instruction is at program
// address imageStart. Locations outside the image count as unwritten
// (0xFFFFFF). Pairs of instructions go in as A0 A1 A2 B2 B0 B1; an odd last
// one as A0 A1 A2 00, the words the executive reads it as.
uint16_t PIC_ImageCrc(const QByteArray &image, uint32_t imageStart, uint32_t address, uint32_t count);
