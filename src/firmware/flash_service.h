#pragma once
// The running firmware's flash service (command 0x10): geometry, page
// erase, row write and the restart into the boot loader.
#include "firmware/update_state.h"

#include <QByteArray>

// Fills capa with the geometry of catalogue entry chipType (1
// PIC24HJ128GP504, 2 PIC24EP512GP806), all zero for any other type.
void FLS_Defaults(int chipType, TFLUSHY_CAPA &capa);
// The service's geometry reply; fields a short reply lacks read 0.
TFLUSHY_CAPA FLS_Query(bool beforeUpdate);
TFLUSHY_CAPA FLS_ParseCapa(QByteArray reply);
// debug: the update's [Flash] Debug, which logs each status.
bool FLS_ErasePage(uint32_t address, bool debug);
bool FLS_WriteRow(uint32_t address, const QByteArray &packedRow, bool debug);
// Send only: the instrument leaves its firmware for the boot loader.
void FLS_EnterLoader();
