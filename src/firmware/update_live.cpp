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

// The executive's CRC proves what the boot loader writes; where the part
// holds none, its rows go along with the application (erase argument 1).
// The build's stand-in executive goes only into a simulated instrument.
bool UPD_LiveLooksForExecutive(const TUpdatePlan &plan) {
  const TUpdateOptions &o = plan.options;
  const bool standIn = FW_ExecutiveSource().testImage && !o.allowTestImages && !SER().serIsSimulated();
  return o.verify && o.verifyImage && o.useExecutive && !plan.executiveRows.empty() && !standIn;
}

namespace {
// Whole boot area attempts while the application still runs.
constexpr int bootAreaAttempts = 3;

struct TServiceFailure {
  int32_t code = 0;
  QString text;
};

// The boot area's pages erased and its rows written through the service;
// the first failure, if any.
TServiceFailure writeBootArea(const TUpdatePlan &plan, TUpdateRun &run) {
  const TFLUSHY_CAPA &capa = plan.geometry;
  const uint32_t pageAdr = capa.rowAdr * capa.rowsPerPage;
  run.enterStage(TUpdStage::Erase);
  for (uint32_t a = capa.bootAdrFirst; a < capa.bootAdrLast; a += pageAdr) {
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("rasier=0x") + PIC_Hex(a, 8));
    if (!FLS_ErasePage(a, run.debug))
      return {UPD_E_SERVICE_ERASE, QStringLiteral("FLUSH ERASE PAGE FAILED 0x") + PIC_Hex(a, 6)};
  }
  run.enterStage(TUpdStage::BootArea);
  uint32_t next = capa.bootRowFirst;
  for (const TUpdateRow &row : plan.bootRows) {
    const uint32_t a = row.row * capa.rowAdr;
    for (; run.debug && next < row.row; ++next)
      LOG_Write(QStringLiteral("skippy=0x") + PIC_Hex(next * capa.rowAdr, 8));
    next = row.row + 1;
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("proggy=0x") + PIC_Hex(a, 8) + QLatin1Char(' ') + BYT_ToHex(row.packed));
    if (!FLS_WriteRow(a, row.packed, run.debug))
      return {UPD_E_SERVICE_WRITE, QStringLiteral("FLUSH WRITE ROW FAILED 0x") + PIC_Hex(a, 6)};
    run.countRow(row.packed.size());
  }
  return {};
}
} // namespace

// A failed erase or write leaves the boot area incomplete while the
// application still runs: it is written again at once, a few times, and
// the boot loader is started only over a whole one. A stop asked
// meanwhile waits for the boot loader's rows, so it never leaves a working
// instrument without one.
void UPD_WriteBootAreaLive(const TUpdatePlan &plan, TUpdateRun &run) {
  run.mode = QStringLiteral("LIVE");
  JOB_Log(QStringLiteral("MODE=<LIVE>"));
  if (!run.mayErase(TUpdErased::BootArea)) {
    JOB_Log(QStringLiteral("nothing erased: the instrument still runs its old firmware"));
    return;
  }
  TServiceFailure failure;
  for (int attempt = 1; attempt <= bootAreaAttempts; ++attempt) {
    failure = writeBootArea(plan, run);
    if (failure.code == 0 || !SER().serValid())
      break;
    JOB_Log(QStringLiteral("%1: the boot loader area is incomplete, written again (%2 of %3)")
                .arg(failure.text)
                .arg(attempt)
                .arg(bootAreaAttempts));
  }
  if (failure.code != 0) {
    run.fail(failure.code, failure.text);
    JOB_Log(QStringLiteral("the boot loader area is incomplete: do not switch the instrument off; its old "
                           "firmware still runs, run the update again now"));
    return;
  }
  if (!run.goOn()) {
    JOB_Log(
        QStringLiteral("the boot loader area is new and whole; the instrument still runs its old firmware"));
    return;
  }
  run.loaderStarted = true;
  if (!UPD_LiveLooksForExecutive(plan)) {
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
