#pragma once
// Bit-banging the PIC24's programming pins through the adapter's CBUS port,
// the two ICSP command forms, the instruction builders and the executive's
// command packets.
#include <QByteArray>
#include <cstdint>

// The CBUS image: the last byte anyone wrote to the port.
uint8_t PIC_Image();
void PIC_WriteCBus(uint8_t b);
uint8_t PIC_ReadCBus();
void PIC_DriveCtrlBits(bool on);

// count: bits in the low 8 bits of its magnitude, 0x100 releases PGD after
// the last bit, negative reads.
uint16_t PIC_ShiftLsb(uint32_t value, int32_t count);
uint16_t PIC_ShiftMsb(uint32_t value, int32_t count);

void PIC_Six(uint32_t instruction);
void PIC_Nop(int n);
uint16_t PIC_RegOut();

void PIC_MovLit(int w, uint32_t literal);
void PIC_MovToSfr(int w, uint32_t address);
void PIC_WriteSfr(int w, uint32_t address, uint32_t value);
void PIC_SetNvmAddr(uint32_t address);
uint16_t PIC_ReadNvmcon();
void PIC_ExitResetVector();

QByteArray PIC_ExecCommand(int opcode, const QByteArray &payload, uint32_t waitMs);
