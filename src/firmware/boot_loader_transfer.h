#pragma once
// The boot loader's own byte protocol on the serial link: its start
// message, then erase, rows and configuration bytes, and the way out.
// Every message is checked against the command it answers.
#include "firmware/update_rows.h"

#include <QByteArray>

// Takes the start message as soon as its three bytes are in; 801 when it
// is not "A" with a version of at least 0x0417 within 250 ms.
bool BL_AwaitStart();
// After a restart with nothing to write: takes the start message and
// sends the boot loader on to the application at once, so that no frame
// meant for the application can reach the boot loader as a command. Any
// fault is the update's.
void BL_LeaveAfterRestart();
// Application rows with data (boot loader rows skipped), then the
// executive rows from the last to the first.
TUpdateRows BL_BuildRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const TUpdateRows &executive);
// Writes the rows from the last to the first, then the configuration
// bytes, and leaves the boot loader. Failures go to UPD_Fail.
void BL_Program(const QByteArray &image, const TFLUSHY_CAPA &capa, const TUpdateRows &executive,
                const QByteArray &configBytes);
