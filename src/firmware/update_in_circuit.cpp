#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/update_application_check.h"
#include "firmware/update_firmware.h"
#include "firmware/update_stages.h"
#include "firmware/update_workload.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

#include <algorithm>

namespace {
constexpr uint64_t estimateShownAbove = 30;

// The executive rows as the log counts them: "0xAAAAAA:HEX" lines joined
// with CR LF.
uint64_t executiveChars(const TUpdateRows &rows) {
  uint64_t chars = 0;
  for (const TUpdateRow &row : rows)
    chars += 9 + 2 * uint64_t(row.packed.size()) + 2;
  return chars;
}

// Tenths below ten minutes, where a whole minute is a fifth of the figure.
QString minutesText(uint64_t seconds) {
  if (seconds < 600)
    return QString::number(double(seconds) / 60.0, 'f', 1);
  return QString::number((seconds + 30) / 60);
}

// From the rows each way and the time a transfer took while the part was
// identified, measured as doctor --measure measures it.
void logEstimate(uint32_t t0, double msPerTransfer, const TUpdatePlan &plan, TUpdateRun &run, bool recovery) {
  const TUpdateRows executive = run.sendExecutive ? plan.executiveRows : TUpdateRows{};
  const TUpdWorkload work = UPD_InCircuitWorkload(plan, run.sendExecutive, recovery);
  TUpdProgress &progress = run.progress();
  progress.msPerTransfer = msPerTransfer > 0 ? msPerTransfer : 1.0;
  progress.workTotal = UPD_InCircuitTransfers(work);
  progress.workDone = 0;
  const uint64_t u = UPD_Estimate(work, progress.msPerTransfer);
  LOG_Write(QStringLiteral("tt0=%1 tt1=%2 fs=%3 es=%4 mspt=%5 work=%6")
                .arg(t0)
                .arg(u)
                .arg(plan.firmwareChars)
                .arg(executiveChars(executive))
                .arg(progress.msPerTransfer)
                .arg(progress.workTotal));
  if (u > estimateShownAbove)
    JOB_Log(QStringLiteral("estimated duration:%1min").arg(minutesText(u)));
}

// The firmware is built for one part; another's rows and configuration
// would not fit it.
bool isThePlannedPart(const TCHIP_DATA &part, TUpdateRun &run) {
  if (PIC().curChip.devID == part.devID)
    return true;
  run.fail(UPD_E_WRONG_PART,
           QStringLiteral("WRONG PART %1: the firmware is for %2").arg(PIC().curChip.name, part.name));
  return false;
}

// A part without the executive gets it written, when it is to be used.
void chooseExecutive(const TUpdatePlan &plan, TUpdateRun &run, bool present) {
  if (present || !plan.options.useExecutive)
    return;
  if (plan.executiveRows.empty()) {
    JOB_Log(plan.executiveProblem);
    run.fail(UPD_E_EXECUTIVE, QStringLiteral("EXECUTIVE failed"));
  } else if (!FW_ExecutiveSource().testImage ||
             UPD_TestImageAllowed(plan.options, QStringLiteral("EXECUTIVE"), run)) {
    run.sendExecutive = true;
  }
}
} // namespace

void UPD_WriteBootAreaInCircuit(const TUpdatePlan &plan, TUpdateRun &run) {
  run.mode = QStringLiteral("PRIME");
  UPD_EnterIcsp();
  const TPicTransferClock before = PIC_TransferClock();
  const TCHIP_CONNECTION chip = FW_ConnectChip(plan.options.useExecutive);
  const TPicTransferClock after = PIC_TransferClock();
  const uint32_t t0 = after.tick - before.tick;
  const double msPerTransfer = PIC_MsPerTransferOnTheClock(before, after);
  run.takeIcspError();
  if (run.ok() && isThePlannedPart(plan.part, run))
    chooseExecutive(plan, run, chip.executive);
  if (run.ok()) {
    const bool recovery = plan.options.useExecutive && chip.executive;
    run.mode = recovery ? QStringLiteral("RECOVERY") : QStringLiteral("PRIME");
    JOB_Log(QStringLiteral("MODE=<") + run.mode + QLatin1Char('>'));
    logEstimate(t0, msPerTransfer, plan, run, recovery);
    FW_ProgramChip(plan, run, run.sendExecutive, recovery);
  }
  if (run.debug)
    JOB_Log(QStringLiteral("REBOOT"));
  SER().serPurge();
  UPD_ResetPulse();
  // Stopped before the erase: the part is left as it was found, running
  // what it held once its boot loader's start window is over.
  if (run.code() == UPD_E_STOPPED && !run.erased())
    JOB_Log(UPD_AwaitApplication()
                ? QStringLiteral("nothing erased: the instrument starts its old application")
                : QStringLiteral("nothing erased: no application answers, as before"));
}
