#include "firmware/flash_service.h"
#include "firmware/update_rows.h"
#include "firmware/update_stages.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "icsp/pic_state.h"

// A failed erase or write leaves the boot area incomplete while the
// application still runs: the boot loader is then not started, so the run
// can simply be repeated. A stop asked meanwhile waits for the boot
// loader's rows, so it never leaves a working instrument without one.
bool UPD_WriteBootAreaLive(TUpdatePlan &plan) {
  JOB_Log(QStringLiteral("MODE=<LIVE>"));
  plan.geometry = FLS_Query(true);
  if (!UPD_CheckGeometry(plan.geometry, plan.part))
    return false;
  const TFLUSHY_CAPA &capa = plan.geometry;
  const uint32_t pageAdr = capa.rowAdr * capa.rowsPerPage;
  UPD_EnterStage(TUpdStage::Erase);
  for (uint32_t a = capa.bootAdrFirst; UPD_Ok() && a < capa.bootAdrLast; a += pageAdr) {
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("rasier=0x") + PIC_Hex(a, 8));
    if (!FLS_ErasePage(a))
      UPD_Fail(UPD_E_SERVICE_ERASE, QStringLiteral("FLUSH ERASE PAGE FAILED 0x") + PIC_Hex(a, 6));
  }
  UPD_EnterStage(TUpdStage::BootArea);
  uint32_t a = capa.bootAdrFirst;
  for (uint32_t r = capa.bootRowFirst; UPD_Ok() && r <= capa.bootRowLast; ++r, a += capa.rowAdr) {
    const auto row = UPD_CutRow(plan.image, r, capa.rowAdr, int(plan.part.instPerRow));
    if (!row) {
      if (UPD().debug)
        LOG_Write(QStringLiteral("skippy=0x") + PIC_Hex(a, 8));
      continue;
    }
    if (SYS_Facts().Devl)
      LOG_Write(QStringLiteral("proggy=0x") + PIC_Hex(a, 8) + QLatin1Char(' ') + BYT_ToHex(row->packed));
    if (FLS_WriteRow(a, row->packed))
      UPD_CountRow(row->packed.size());
    else
      UPD_Fail(UPD_E_SERVICE_WRITE, QStringLiteral("FLUSH WRITE ROW FAILED 0x") + PIC_Hex(a, 6));
  }
  if (!UPD_Ok()) {
    JOB_Log(QStringLiteral("the instrument still runs its old firmware: run the update again"));
    return false;
  }
  FLS_EnterLoader();
  return true;
}
