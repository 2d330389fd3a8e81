#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/update_estimate.h"
#include "firmware/update_firmware.h"
#include "firmware/update_stages.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/shell.h"
#include "foundation/tick.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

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
// identified.
void logEstimate(uint32_t t0, uint64_t transfers, uint64_t firmwareChars, const TUpdatePlan &plan,
                 bool recovery) {
  const TUpdateRows &executive = plan.executiveRows;
  TUpdWorkload work;
  work.rows = FW_ChipRowList(plan.image, plan.geometry, executive);
  work.execRowFirst = plan.geometry.execRowFirst;
  work.recovery = recovery;
  work.verify = plan.options.verify;
  work.configBytes = int(plan.configBytes.size());
  work.loaderRows = int(BL_BuildRowList(plan.image, plan.geometry, executive).size());
  UPD().msPerTransfer = transfers > 0 ? double(t0) / double(transfers) : 1.0;
  UPD().workTotal = UPD_InCircuitTransfers(work);
  UPD().workDone = 0;
  const uint64_t u = UPD_Estimate(work, UPD().msPerTransfer);
  const uint64_t es = executiveChars(executive);
  LOG_Write(QStringLiteral("tt0=%1 tt1=%2 fs=%3 es=%4").arg(t0).arg(u).arg(firmwareChars).arg(es));
  if (u > estimateShownAbove)
    JOB_Log(QStringLiteral("estimated duration:%1min").arg(minutesText(u)));
}

// The firmware is built for one part; another's rows and configuration
// would not fit it.
bool isThePlannedPart(const TCHIP_DATA &part) {
  if (PIC().curChip.devID == part.devID)
    return true;
  UPD_Fail(UPD_E_WRONG_PART,
           QStringLiteral("WRONG PART %1: the firmware is for %2").arg(PIC().curChip.name, part.name));
  return false;
}
} // namespace

QString UPD_WriteBootAreaInCircuit(TUpdatePlan &plan, uint64_t firmwareChars) {
  QString mode = QStringLiteral("PRIME");
  UPD_EnterIcsp();
  const uint32_t t = SYS_GetTick();
  const uint64_t transfers = PIC().transfers;
  const TCHIP_CONNECTION chip = FW_ConnectChip(plan.options.useExecutive);
  const uint32_t t0 = SYS_GetTick() - t;
  UPD_Fail(PIC().err.cod, PIC().err.msg);
  TUpdateRows &executive = plan.executiveRows;
  if (UPD_Ok() && isThePlannedPart(plan.part) && !chip.executive && plan.options.useExecutive) {
    if (!FW_LoadExecutive(plan.part, executive))
      UPD_Fail(UPD_E_EXECUTIVE, QStringLiteral("EXECUTIVE failed"));
    else if (FW_ExecutiveSource().testImage)
      UPD_TestImageAllowed(plan, QStringLiteral("EXECUTIVE"));
  }
  if (UPD_Ok()) {
    const bool recovery = plan.options.useExecutive && chip.executive;
    mode = recovery ? QStringLiteral("RECOVERY") : QStringLiteral("PRIME");
    JOB_Log(QStringLiteral("MODE=<") + mode + QLatin1Char('>'));
    logEstimate(t0, PIC().transfers - transfers, firmwareChars, plan, recovery);
    FW_ProgramChip(plan, executive, recovery);
  }
  if (UPD().debug)
    JOB_Log(QStringLiteral("REBOOT"));
  SER().serPurge();
  UPD_ResetPulse();
  return mode;
}
