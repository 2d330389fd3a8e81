#pragma once
// The in-circuit work of a plan, for the estimate of a run and of a dry run.
#include "firmware/update_estimate.h"
#include "firmware/update_plan.h"

// sendExecutive: the executive's rows go in too; recovery: the part's
// executive runs from the start.
TUpdWorkload UPD_InCircuitWorkload(const TUpdatePlan &plan, bool sendExecutive, bool recovery);
// A live run's: the boot area through the running firmware, then the boot
// loader's transfer.
TUpdWorkload UPD_LiveWorkload(const TUpdatePlan &plan, bool sendExecutive);
