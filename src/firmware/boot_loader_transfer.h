#pragma once
// The boot loader's own byte protocol on the serial link: its start
// message, then erase, rows and configuration bytes, and the way out.
#include "firmware/update_state.h"

#include <QByteArray>
#include <QStringList>

// Takes the start message as soon as its three bytes are in; 801 when it
// is not "A" with a version of at least 0x0417 within 250 ms.
bool BL_AwaitStart();
// Application rows with data (boot loader rows skipped), then the
// executive rows from the last to the first: "RRRR:HEX" lines.
QStringList BL_BuildRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows);
// Writes the rows from the last line to the first, then the configuration
// bytes, and leaves the boot loader. Failures go to UPD_Fail.
void BL_Program(const QByteArray &image, const TFLUSHY_CAPA &capa, const QStringList &execRows,
                const QByteArray &configBytes);
