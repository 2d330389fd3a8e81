#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/flash_service.h"
#include "firmware/update_firmware.h"
#include "firmware/update_stages.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

namespace {
// The executive's CRC proves what the boot loader writes; where the part
// holds none, its rows go along with the application (erase argument 1).
// The build's stand-in executive goes only into a simulated instrument.
bool executiveWanted(const TUpdatePlan &plan) {
  const TUpdateOptions &o = plan.options;
  const bool standIn = FW_ExecutiveSource().testImage && !o.allowTestImages && !SER().serIsSimulated();
  return o.verify && o.verifyImage && o.useExecutive && !plan.executiveRows.empty() && !standIn;
}
} // namespace

// A failed erase or write leaves the boot area incomplete while the
// application still runs: the boot loader is then not started, so the run
// can simply be repeated. A stop asked meanwhile waits for the boot
// loader's rows, so it never leaves a working instrument without one.
void UPD_WriteBootAreaLive(const TUpdatePlan &plan, TUpdateRun &run) {
  run.mode = QStringLiteral("LIVE");
  JOB_Log(QStringLiteral("MODE=<LIVE>"));
  const TFLUSHY_CAPA &capa = plan.geometry;
  const uint32_t pageAdr = capa.rowAdr * capa.rowsPerPage;
  run.enterStage(TUpdStage::Erase);
  for (uint32_t a = capa.bootAdrFirst; run.ok() && a < capa.bootAdrLast; a += pageAdr) {
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("rasier=0x") + PIC_Hex(a, 8));
    if (!FLS_ErasePage(a, run.debug))
      run.fail(UPD_E_SERVICE_ERASE, QStringLiteral("FLUSH ERASE PAGE FAILED 0x") + PIC_Hex(a, 6));
  }
  run.enterStage(TUpdStage::BootArea);
  uint32_t next = capa.bootRowFirst;
  for (const TUpdateRow &row : plan.bootRows) {
    if (!run.ok())
      break;
    const uint32_t a = row.row * capa.rowAdr;
    for (; run.debug && next < row.row; ++next)
      LOG_Write(QStringLiteral("skippy=0x") + PIC_Hex(next * capa.rowAdr, 8));
    next = row.row + 1;
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("proggy=0x") + PIC_Hex(a, 8) + QLatin1Char(' ') + BYT_ToHex(row.packed));
    if (FLS_WriteRow(a, row.packed, run.debug))
      run.countRow(row.packed.size());
    else
      run.fail(UPD_E_SERVICE_WRITE, QStringLiteral("FLUSH WRITE ROW FAILED 0x") + PIC_Hex(a, 6));
  }
  if (!run.ok()) {
    JOB_Log(QStringLiteral("the instrument still runs its old firmware: run the update again"));
    return;
  }
  run.loaderStarted = true;
  if (!executiveWanted(plan)) {
    FLS_EnterLoader();
    return;
  }
  // The boot area is new and whole: a look at the executive over the pins
  // restarts the part into it, as the service's restart would. Pins that
  // do not reach the part leave its application running: the service then
  // restarts it.
  const QString missing = UPD_ReachExecutive(plan.part, run);
  PIC_ClearError();
  run.sendExecutive = !missing.isEmpty();
  if (run.sendExecutive)
    JOB_Log(QStringLiteral("executive rows sent along with the application: ") + missing);
  SER().serPurge();
  UPD_ResetPulse();
  run.startTaken = BL_TakeStartIfAny(run);
  if (!run.startTaken)
    FLS_EnterLoader();
}
