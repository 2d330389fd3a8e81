#include "firmware/boot_loader_transfer.h"
#include "firmware/update_application_check.h"
#include "firmware/update_stages.h"
#include "foundation/job.h"

void UPD_WriteApplication(const TUpdatePlan &plan, TUpdateRun &run) {
  if (!run.startTaken && !BL_AwaitStart(run))
    return;
  // Nothing is erased yet: a stop leaves what the part holds, and a boot
  // loader that hears no erase starts the application by itself.
  if (run.stopAsked()) {
    run.goOn();
    if (!plan.useFlushy) {
      JOB_Log(QStringLiteral("nothing erased by the boot loader: the application is still missing"));
      return;
    }
    JOB_Log(QStringLiteral("nothing erased: the instrument starts its old application"));
    // It needs no restart at the end.
    run.loaderStarted = !UPD_AwaitApplication();
    return;
  }
  BL_Program(plan, run);
}
