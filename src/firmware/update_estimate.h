#pragma once
// How long the in-circuit part of an update takes: the CBUS transfers of
// each step as bench_update counts them on the simulator, at the time one
// transfer took while the part was identified, and the boot loader's rows
// afterwards at the serial link's rate.
#include "firmware/update_rows.h"

#include <cstdint>

struct TUpdWorkload {
  TUpdateRows rows; // as FW_ChipRowList gives them
  uint32_t execRowFirst = 0;
  bool recovery = false; // the executive runs from the start
  bool verify = true;
  int configBytes = 0;
  int loaderRows = 0;  // rows the boot loader writes afterwards
  int loaderPages = 0; // pages its erase takes
  int serviceRows = 0; // boot area rows the running firmware writes (live)
  // Restarts, start windows, the image check and the application's start.
  bool live = false;
  bool checked = true;
};

// One step of the in-circuit writer: a row written or read back, plain (by
// the programmer's read sequence) or through the executive, and one
// configuration byte (with its share of the read-back).
uint64_t UPD_RowWriteTransfers(const TUpdateRow &row, bool viaExecutive);
uint64_t UPD_RowReadTransfers(const TUpdateRow &row, bool viaExecutive);
uint64_t UPD_ConfigByteTransfers(bool viaExecutive, bool verify);
// The erase, the executive's own memory and the switch to it included.
uint64_t UPD_InCircuitTransfers(const TUpdWorkload &work);
// Seconds.
uint64_t UPD_Estimate(const TUpdWorkload &work, double msPerTransfer);
