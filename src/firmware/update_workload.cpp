#include "firmware/update_workload.h"

#include "firmware/executive_path.h"

namespace {
// What the boot loader's erase takes: every page but its own, and the
// executive's with its rows.
int loaderPages(const TUpdatePlan &plan, bool sendExecutive) {
  const TCHIP_DATA &part = plan.part;
  if (part.pagRows == 0)
    return 0;
  const uint32_t own = (part.bootRowLast + 1 - part.bootRowFirst) / part.pagRows;
  return int(part.pages - own + (sendExecutive ? part.execRows / part.pagRows : 0));
}

void addLoader(TUpdWorkload &work, const TUpdatePlan &plan, bool sendExecutive) {
  work.loaderRows = int(plan.applicationRows.size() + (sendExecutive ? plan.executiveRows.size() : 0));
  work.loaderPages = loaderPages(plan, sendExecutive);
  work.checked = plan.options.verify;
}
} // namespace

TUpdWorkload UPD_InCircuitWorkload(const TUpdatePlan &plan, bool sendExecutive, bool recovery) {
  TUpdWorkload work;
  work.rows = FW_ChipRowList(plan, sendExecutive);
  work.execRowFirst = plan.geometry.execRowFirst;
  work.recovery = recovery;
  work.verify = plan.options.verify;
  work.configBytes = int(plan.configBytes.size());
  addLoader(work, plan, sendExecutive);
  return work;
}

TUpdWorkload UPD_LiveWorkload(const TUpdatePlan &plan, bool sendExecutive) {
  TUpdWorkload work;
  work.live = true;
  work.serviceRows = int(plan.bootRows.size());
  addLoader(work, plan, sendExecutive);
  return work;
}
