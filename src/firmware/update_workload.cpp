#include "firmware/update_workload.h"

#include "firmware/executive_path.h"

TUpdWorkload UPD_InCircuitWorkload(const TUpdatePlan &plan, bool sendExecutive, bool recovery) {
  TUpdWorkload work;
  work.rows = FW_ChipRowList(plan, sendExecutive);
  work.execRowFirst = plan.geometry.execRowFirst;
  work.recovery = recovery;
  work.verify = plan.options.verify;
  work.configBytes = int(plan.configBytes.size());
  work.loaderRows = int(plan.applicationRows.size() + (sendExecutive ? plan.executiveRows.size() : 0));
  return work;
}
