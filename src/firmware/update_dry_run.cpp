#include "firmware/update_dry_run.h"

#include "firmware/executive_path.h"
#include "firmware/update_firmware.h"
#include "firmware/update_stages.h"
#include "firmware/update_workload.h"
#include "foundation/job.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

namespace {
TDryRun inCircuit(const TUpdatePlan &plan, TUpdateRun &run) {
  TDryRun dry;
  UPD_EnterIcsp();
  const uint32_t t = SYS_GetTick();
  const uint64_t transfers = PIC().transfers;
  const TCHIP_CONNECTION chip = FW_ConnectChip(plan.options.useExecutive);
  const uint32_t t0 = SYS_GetTick() - t;
  run.takeIcspError();
  if (run.ok() && PIC().curChip.devID != plan.part.devID)
    run.fail(UPD_E_WRONG_PART,
             QStringLiteral("WRONG PART %1: the firmware is for %2").arg(PIC().curChip.name, plan.part.name));
  if (run.ok()) {
    const bool recovery = plan.options.useExecutive && chip.executive;
    const bool sendExecutive = plan.options.useExecutive && !chip.executive && !plan.executiveRows.empty();
    run.mode = recovery ? QStringLiteral("RECOVERY") : QStringLiteral("PRIME");
    const TUpdWorkload work = UPD_InCircuitWorkload(plan, sendExecutive, recovery);
    const uint64_t done = PIC().transfers - transfers;
    dry.rows = int(work.rows.size()) + work.loaderRows;
    dry.seconds = UPD_Estimate(work, done > 0 ? double(t0) / double(done) : 1.0);
  }
  SER().serPurge();
  UPD_ResetPulse();
  return dry;
}
} // namespace

TDryRun UPD_DryRun(const TUpdatePlan &plan, TUpdateRun &run) {
  TDryRun dry;
  if (plan.useFlushy) {
    // The boot area goes row by row through the flash service, as fast as
    // the boot loader's rows.
    TUpdWorkload work;
    work.loaderRows = int(plan.bootRows.size() + plan.applicationRows.size());
    dry.rows = work.loaderRows;
    dry.seconds = UPD_Estimate(work, 0);
  } else {
    dry = inCircuit(plan, run);
  }
  if (run.ok())
    JOB_Log(QStringLiteral("DRY RUN: MODE=<%1> rows=<%2> estimated=<%3 s>, nothing written")
                .arg(run.mode)
                .arg(dry.rows)
                .arg(dry.seconds));
  return dry;
}
