/*
 * Asks the instrument for its identity until a version comes back, the time runs out or the serial
 * port is no longer valid. An empty version means no answer: one caller passes that on as false,
 * the other makes it the run's error. A version that arrives is compared with the image's before
 * it counts as proof.
 */
#include "firmware/update_application_check.h"

#include "device/frame_protocol.h"
#include "device/link_identity.h"
#include "firmware/update_stages.h"
#include "foundation/job.h"
#include "foundation/tick.h"
#include "seriallink/ser_obj.h"

namespace {
// A boot loader's start window of up to 2 s, then the application's own
// start within a second or so; generous room on a loaded link.
constexpr uint32_t startTimeoutMs = 7000;
constexpr uint32_t retryMs = 100;

TDEVICE_INFO awaitIdentity() {
  const uint32_t deadline = SYS_GetTick() + startTimeoutMs;
  // The signed difference survives a wrap of the tick counter: deadline 5 seen at 4294967291 gives
  // 10, so the wait goes on.
  while (int32_t(deadline - SYS_GetTick()) > 0 && SER().serValid()) {
    const TDEVICE_INFO identity = DEV_ReadIdentity();
    if (DEV().lastResult == DEV_OK && !identity.vers.isEmpty())
      return identity;
    SYS_WaitMs(retryMs);
  }
  return {};
}
} // namespace

bool UPD_AwaitApplication() { return !awaitIdentity().vers.isEmpty(); }

void UPD_CheckApplication(const TUpdatePlan &plan, TUpdateRun &run) {
  const TDEVICE_INFO identity = awaitIdentity();
  if (identity.vers.isEmpty()) {
    if (!SER().serValid())
      run.failAdapterLost();
    run.fail(UPD_E_NO_APPLICATION, QStringLiteral("APPLICATION DOES NOT ANSWER"));
    return;
  }
  JOB_Log(QStringLiteral("running version=<") + identity.vers + QLatin1Char('>'));
  if (!plan.imageVersion.isEmpty() && identity.vers != plan.imageVersion) {
    run.fail(
        UPD_E_VERSION,
        QStringLiteral("VERSION MISMATCH running=<%1> image=<%2>").arg(identity.vers, plan.imageVersion));
    return;
  }
  // Full, as the image CRC check sets it, is the stronger proof and must not be lowered here.
  if (run.verified != TUpdVerified::Full)
    run.verified = TUpdVerified::Version;
}
