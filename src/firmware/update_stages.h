#pragma once
// The stages of an update run that take its plan: the boot area writer,
// live through the running firmware or in circuit.
#include "firmware/update_plan.h"

// The running firmware rewrites the boot loader area, then restarts into
// the boot loader. True when it was restarted; on a failure before that
// the instrument still runs its old firmware.
bool UPD_WriteBootAreaLive(TUpdatePlan &plan);
// ICSP entry, the part, the executive (its rows go into the plan when the
// part lacks it) and the boot loader area written by ICSP, then the reset
// pulse. firmwareChars: the length of the firmware text, for the estimate.
// Returns the mode's name.
QString UPD_WriteBootAreaInCircuit(TUpdatePlan &plan, uint64_t firmwareChars);
// Holds the part in ICSP with the pins driven by the adapter.
void UPD_EnterIcsp();
// After the boot loader transfer: the programming executive's CRC of the
// program memory and executive rows the run wrote, against the image's.
// A difference fails 723 with the range. After an in-circuit run the
// executive must answer; after a live one an executive out of reach only
// leaves a memo line. Restarts the instrument and sends its boot loader
// on to the application.
void UPD_VerifyImageCrc(const TUpdatePlan &plan);
