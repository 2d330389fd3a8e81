#include "firmware/update_application_check.h"

#include "device/frame_protocol.h"
#include "device/link_identity.h"
#include "firmware/update_state.h"
#include "foundation/job.h"
#include "foundation/tick.h"
#include "seriallink/ser_obj.h"

namespace {
// The application starts within a second of leaving the boot loader; give
// it generous room on a loaded link.
constexpr uint32_t startTimeoutMs = 5000;
constexpr uint32_t retryMs = 100;
} // namespace

void UPD_CheckApplication(const QString &imageVersion) {
  const uint32_t deadline = SYS_GetTick() + startTimeoutMs;
  TDEVICE_INFO identity;
  bool answered = false;
  while (!answered && int32_t(deadline - SYS_GetTick()) > 0 && SER().serValid()) {
    identity = DEV_ReadIdentity();
    answered = DEV().lastResult == DEV_OK && !identity.vers.isEmpty();
    if (!answered)
      SYS_WaitMs(retryMs);
  }
  if (!answered) {
    UPD_Fail(UPD_E_NO_APPLICATION, QStringLiteral("APPLICATION DOES NOT ANSWER"));
    return;
  }
  JOB_Log(QStringLiteral("running version=<") + identity.vers + QLatin1Char('>'));
  if (!imageVersion.isEmpty() && identity.vers != imageVersion)
    UPD_Fail(UPD_E_VERSION,
             QStringLiteral("VERSION MISMATCH running=<%1> image=<%2>").arg(identity.vers, imageVersion));
}
