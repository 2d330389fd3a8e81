#include "cli/cli_connect.h"

#include "cli/cli_port.h"
#include "device/link_supervisor.h"
#include "firmware/link_hooks.h"
#include "foundation/job.h"
#include "foundation/tick.h"
#include "seriallink/ser_obj.h"

namespace {
constexpr int supervisorTicks = 30;
constexpr int tickMs = 100;
} // namespace

bool CLI_ConnectInstrument(const QString &port, QTextStream &err) {
  LINK_Initialize(FW_LinkHooks());
  // A named port is opened as it is; without one the supervisor picks
  // the instrument's adapter.
  if (!port.isEmpty() && !LINK_Connect(port)) {
    err << CLI_CannotOpen(port) << Qt::endl;
    return false;
  }
  // A stop ends the wait: the job that follows sees it before its first
  // exchange.
  for (int tick = 0; tick < supervisorTicks && LINK_DeviceMonitor().state == LINK_Absent && !JOB_StopAsked();
       ++tick) {
    LINK_Supervise();
    SYS_WaitMs(tickMs);
  }
  if (JOB_StopAsked())
    return true;
  if (LINK_PortMonitor().state == LINK_Absent) {
    // Listed but not opened: say why (another run holding it, most often).
    const QString listed = CLI_DefaultPort();
    if (listed.isEmpty())
      err << "no adapter \"TMV-480Z\" found" << Qt::endl;
    else
      err << CLI_CannotOpen(listed) << Qt::endl;
    return false;
  }
  return true;
}

void CLI_Disconnect() { SER().serClose(); }
