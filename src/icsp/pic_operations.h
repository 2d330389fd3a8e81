#pragma once
// What the firmware update does to a bare PIC24 through the wire layer:
// enter (enhanced) ICSP, identify, erase, write rows and configuration
// registers, and the same through the programming executive.
#include "icsp/pic_state.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

void PIC_EnterIcsp();
void PIC_EnterEicsp();

// The operations below without a family letter go to the identified
// family's sequences; one it has none for records 103 and fails.

// Five little-endian words: device ID, revision, application ID, executive
// word (PIC24E) or 0, and 1 when the expected executive is present.
QByteArray PIC_ReadChipInfoE();
QByteArray PIC_ReadChipInfoH();
QByteArray PIC_ReadChipInfo();

struct TPicIdentity {
  bool executive = false;
  QByteArray config;
  QString partName;
  QString version = QStringLiteral("?");
};
TPicIdentity PIC_Identify();

// Family 1 and 2 NVM write cycles: start, wait, poll WR until done.
bool PIC_NvmStartE(int32_t waitUs, uint32_t timeoutMs, const QString &label);
// The family 1 cycle with the caller's record of a time-out.
bool PIC_NvmCycleE(int32_t waitUs, uint32_t timeoutMs,
                   const std::function<void(uint32_t elapsedMs, uint16_t nvmcon)> &timedOut);
bool PIC_NvmStartH(int32_t waitUs, uint32_t timeoutMs, bool checkWrErr, const QString &label);

bool PIC_BulkEraseE();
bool PIC_BulkEraseH(uint32_t address);
bool PIC_BulkErase();

// One page of program or executive memory (PIC24E).
bool PIC_ErasePageE(uint32_t address);
bool PIC_ErasePage(uint32_t address);

bool PIC_WriteRowE(uint32_t address, const QByteArray &packedRow);
bool PIC_WriteRow(uint32_t address, const QByteArray &packedRow);
// count instructions from address by table reads; empty when the read
// failed.
std::vector<uint32_t> PIC_ReadCodeE(uint32_t address, int count);
// The same with the given sequence rather than the configured one.
std::vector<uint32_t> PIC_ReadCodeThroughE(TPicReadBack readBack, uint32_t address, int count);
std::vector<uint32_t> PIC_ReadCode(uint32_t address, int count);

bool PIC_WriteConfigE(uint32_t address, const QByteArray &values);
bool PIC_WriteConfigH(uint32_t address, const QByteArray &values);
bool PIC_WriteConfig(uint32_t address, const QByteArray &values);

// "V" major "." minor of a version byte, as QVER answers it.
QString PIC_ExecVersionText(uint8_t version);
QString PIC_ExecVersion();
bool PIC_ExecBulkErase();
bool PIC_ExecProgRow(uint32_t address, const QByteArray &packedRow);
bool PIC_ExecProgConfig(uint32_t address, uint8_t value);
// count instructions from address through the executive; empty when the
// command failed.
std::vector<uint32_t> PIC_ExecReadCode(uint32_t address, int count);
// The executive's CRC (CRCP) of count instructions from address, as
// PIC_ImageCrc computes it from an image; false, with 810 when the answer
// is not a CRC, if the exchange failed.
bool PIC_ExecCrc(uint32_t address, uint32_t count, uint16_t &crc);

struct TImageRow {
  QByteArray packed;
  bool hasData = false;
};
// Cuts n instructions from a four-bytes-per-instruction image into the
// packed row form both row writers take.
TImageRow PIC_ReadImageRow(const QByteArray &image, int offset, int n);
// The instructions of a packed row, two per six bytes.
std::vector<uint32_t> PIC_UnpackRow(const QByteArray &packed);
