#pragma once
// A run that stops after its plan: which mode would write, how many rows
// and for how long; nothing is erased or written. For the in-circuit modes
// the part is identified over the pins (whether its executive runs decides
// between RECOVERY and PRIME), then restarted.
#include "firmware/update_plan.h"
#include "firmware/update_run.h"

struct TDryRun {
  int rows = 0; // rows the run would write, the boot loader's included
  uint64_t seconds = 0;
};

TDryRun UPD_DryRun(const TUpdatePlan &plan, TUpdateRun &run);
