#include "firmware/boot_loader_transfer.h"
#include "firmware/update_application_check.h"
#include "firmware/update_stages.h"
#include "foundation/job.h"

namespace {
// Nothing is erased by the boot loader: the live run's old application is
// whole and is started again; after an in-circuit write there is none.
void stopBeforeTheErase(const TUpdatePlan &plan, TUpdateRun &run) {
  if (!plan.useFlushy) {
    JOB_Log(QStringLiteral("nothing erased by the boot loader: the application is still missing"));
    return;
  }
  // Entered through the service it waits for the host without end; a
  // reset started it, its start window ends by itself.
  BL_Leave(run);
  JOB_Log(QStringLiteral("nothing erased: the instrument starts its old application"));
  // It needs no restart at the end.
  run.loaderStarted = !UPD_AwaitApplication();
}
} // namespace

void UPD_TakeWaitingBootLoader(const TUpdatePlan &, TUpdateRun &run) {
  run.mode = QStringLiteral("RESUME");
  JOB_Log(QStringLiteral("MODE=<RESUME> no firmware answers; the boot loader waits over an incomplete "
                         "application and writes it again"));
  run.startTaken = true;
  run.loaderStarted = true;
  run.applicationIncomplete = true;
}

void UPD_WriteApplication(const TUpdatePlan &plan, TUpdateRun &run) {
  if (!run.startTaken && !BL_AwaitStart(run))
    return;
  if (!run.mayErase(TUpdErased::Application)) {
    if (run.code() == UPD_E_STOPPED)
      stopBeforeTheErase(plan, run);
    return;
  }
  BL_Program(plan, run);
}
