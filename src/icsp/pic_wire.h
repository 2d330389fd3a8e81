#pragma once
// Bit-banging the PIC24's programming pins through the adapter's CBUS port,
// the two ICSP command forms, the instruction builders and the executive's
// command packets.
#include <QByteArray>
#include <cstdint>
#include <vector>

// The CBUS image: the last byte anyone wrote to the port.
uint8_t PIC_Image();
// Pin writes are queued and leave at the next read, flush or wait; a write
// that changes no pin is dropped. After a failed write or read, writes do
// nothing, reads give 0 levels and waits return at once, until the error
// record is cleared.
void PIC_WriteCBus(uint8_t b);
uint8_t PIC_ReadCBus();
bool PIC_Flush();
void PIC_WaitMs(uint32_t ms);
void PIC_WaitUs(int32_t us);
void PIC_DriveCtrlBits(bool on);

// count: bits in the low 8 bits of its magnitude, 0x100 releases PGD after
// the last bit, negative reads; a read with PIC_SHIFT_UNSAMPLED clocks the
// part's bits past without reading them (a reading that is thrown away).
inline constexpr int32_t PIC_SHIFT_RELEASE = 0x100;
inline constexpr int32_t PIC_SHIFT_UNSAMPLED = 0x200;
uint16_t PIC_ShiftLsb(uint32_t value, int32_t count);
uint16_t PIC_ShiftMsb(uint32_t value, int32_t count);
// A word read is sampled as its writes go out and costs one transfer. After
// PIC_DeferReads, reads give 0 and their words wait for PIC_DeferredWords,
// which sends what is queued and returns them in order: for sequences in
// which nothing depends on a word before the last one is read.
void PIC_DeferReads();
std::vector<uint16_t> PIC_DeferredWords();

void PIC_Six(uint32_t instruction);
void PIC_Nop(int n);
uint16_t PIC_RegOut(bool sample = true);
void PIC_LogVisi(uint16_t visi);
// One instruction that leaves its result in VISI, the cycles it needs,
// then VISI clocked out.
uint16_t PIC_SixToVisi(uint32_t instruction, int nops);

void PIC_MovLit(int w, uint32_t literal);
void PIC_MovToSfr(int w, uint32_t address);
void PIC_WriteSfr(int w, uint32_t address, uint32_t value);
void PIC_SetNvmAddr(uint32_t address);
uint16_t PIC_ReadNvmcon(bool sample = true);
void PIC_ExitResetVector();

QByteArray PIC_ExecCommand(int opcode, const QByteArray &payload, uint32_t waitMs);
