/*
 * Works out how many rows an update would write and how long that takes, by one of three paths
 * chosen from the plan. The in-circuit path must connect to the part before it knows its mode, the
 * live path may look for the executive over the pins, and the path for a waiting boot loader works
 * from the plan alone. Paths that take the pins end with a purge and a reset pulse, so the
 * instrument restarts.
 */
#include "firmware/update_dry_run.h"

#include "firmware/executive_path.h"
#include "firmware/update_application_check.h"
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
  // The two clock readings enclose the connection alone, so its transfers give the time per
  // transfer for the estimate.
  const TPicTransferClock before = PIC_TransferClock();
  const TCHIP_CONNECTION chip = FW_ConnectChip(plan.options.useExecutive);
  const TPicTransferClock after = PIC_TransferClock();
  run.takeIcspError();
  if (run.ok() && PIC().curChip.devID != plan.part.devID)
    run.fail(UPD_E_WRONG_PART,
             QStringLiteral("WRONG PART %1: the firmware is for %2").arg(PIC().curChip.name, plan.part.name));
  if (run.ok()) {
    const bool recovery = plan.options.useExecutive && chip.executive;
    const bool sendExecutive = plan.options.useExecutive && !chip.executive && !plan.executiveRows.empty();
    run.mode = recovery ? QStringLiteral("RECOVERY") : QStringLiteral("PRIME");
    const TUpdWorkload work = UPD_InCircuitWorkload(plan, sendExecutive, recovery);
    const double msPerTransfer = PIC_MsPerTransferOnTheClock(before, after);
    dry.rows = int(work.rows.size()) + work.loaderRows;
    // Without a usable measurement one transfer counts as 1 ms.
    dry.seconds = UPD_Estimate(work, msPerTransfer > 0 ? msPerTransfer : 1.0);
  }
  // Reached after a failed connection too, since the pins are taken by then and the pulse hands
  // them back.
  SER().serPurge();
  UPD_ResetPulse();
  return dry;
}

// The look at the executive the live run makes, and its restart.
TDryRun live(const TUpdatePlan &plan, TUpdateRun &run) {
  bool sendExecutive = false;
  if (UPD_LiveLooksForExecutive(plan)) {
    // An empty text means the executive answered; a reason means its rows would have to be sent
    // and are counted.
    sendExecutive = !UPD_ReachExecutive(plan.part, run).isEmpty();
    // A missing executive is an expected answer here, so its error must not stay behind for later
    // steps.
    PIC_ClearError();
    SER().serPurge();
    UPD_ResetPulse();
    // As it was found: its application running.
    UPD_AwaitApplication();
  }
  const TUpdWorkload work = UPD_LiveWorkload(plan, sendExecutive);
  TDryRun dry;
  dry.rows = work.serviceRows + work.loaderRows;
  // At 0 ms per transfer no in-circuit time enters the estimate.
  dry.seconds = UPD_Estimate(work, 0);
  return dry;
}

// The boot loader that waits takes the application alone.
TDryRun waiting(const TUpdatePlan &plan, TUpdateRun &run) {
  run.mode = QStringLiteral("RESUME");
  TUpdWorkload work = UPD_LiveWorkload(plan, false);
  work.serviceRows = 0;
  TDryRun dry;
  dry.rows = work.loaderRows;
  dry.seconds = UPD_Estimate(work, 0);
  return dry;
}
} // namespace

TDryRun UPD_DryRun(const TUpdatePlan &plan, TUpdateRun &run) {
  TDryRun dry;
  if (plan.useFlushy) {
    dry = live(plan, run);
  } else if (plan.loaderWaits) {
    dry = waiting(plan, run);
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
