#pragma once
// The boot loader's own byte protocol on the serial link: its start
// message, then erase, rows and configuration bytes, and the way out.
// Every message is checked against the command it answers.
#include "firmware/update_rows.h"

#include <QByteArray>

class TUpdateRun;
struct TUpdatePlan;

// Takes the start message as soon as its three bytes are in; 801 when it
// is not "A" with a version of at least 0x0417 within 250 ms.
bool BL_AwaitStart(TUpdateRun &run);
// The same without failing: false when no start message came, as when a
// reset pulse did not reach the part and its application still runs.
bool BL_TakeStartIfAny(TUpdateRun &run);
// Application rows with data (boot loader rows skipped), then the
// executive rows from the last to the first.
TUpdateRows BL_BuildRowList(const QByteArray &image, const TFLUSHY_CAPA &capa, const TUpdateRows &executive);
// Whether a boot loader waits for the host mid-transfer, as a failed or
// stopped run leaves it: its init command is answered at once. Harmless
// to one that waits for its erase, skipped in a start window that takes
// only the erase, and sent only where no firmware answered.
bool BL_ProbeWaiting();
// The boot command to a boot loader that has erased nothing; its 'B', or
// silence (one that skips it in its start window), is taken.
void BL_Leave(TUpdateRun &run);
// Erases, writes the plan's application rows (and the executive's when the
// run sends them along) from the last to the first, then the configuration
// bytes, and leaves the boot loader. Failures go to the run.
void BL_Program(const TUpdatePlan &plan, TUpdateRun &run);
