#include "cli/cli_connect.h"

#include "cli/cli_output.h"
#include "cli/cli_port.h"
#include "device/link_supervisor.h"
#include "firmware/link_hooks.h"
#include "firmware/update_state.h"
#include "foundation/job.h"
#include "foundation/tick.h"
#include "seriallink/ftdi_backends.h"
#include "seriallink/ser_obj.h"

#include <algorithm>

namespace {
constexpr int tickMs = 100;
const QString instrumentAdapter = QStringLiteral("TMV-480Z");

// The adapters that were reached but said nothing in time; for a named
// port the one of its serial number, or one that never said its name when
// no listed adapter has that number.
QStringList unanswered(const QString &port) {
  const QString serial = port.isEmpty() ? QString() : CLI_PortSerial(port);
  const std::vector<TFtdiUnanswered> silent = FTDI_Unanswered();
  const bool unnamed = std::any_of(silent.cbegin(), silent.cend(),
                                   [](const TFtdiUnanswered &adapter) { return adapter.serial.isEmpty(); });
  // Listed after the book is read: an answer takes an adapter off it.
  bool listed = false;
  if (unnamed && !serial.isEmpty())
    for (const TFtdiListedDevice &device : FTDI_ListDevices())
      listed = listed || device.info.serial == serial;
  QStringList names;
  for (const TFtdiUnanswered &adapter : silent) {
    const bool named = !adapter.serial.isEmpty();
    if (!port.isEmpty() && !(named ? adapter.serial == serial : !listed))
      continue;
    names << (named ? QStringLiteral("USB:[%1] (%2)").arg(adapter.serial, adapter.where) : adapter.where);
  }
  return names;
}
} // namespace

TCliPortProblem CLI_PortProblem(const QString &port, QTextStream &err) {
  const QStringList frozen = unanswered(port);
  if (!frozen.isEmpty()) {
    const QString message = QStringLiteral("ADAPTER DOES NOT ANSWER: ") + frozen.join(QStringLiteral(", "));
    err << message << ": it was reached but said nothing in time; unplug it and plug it in again, or "
        << "restart the program that serves it" << Qt::endl;
    return {CLI_E_ADAPTER_SILENT, message};
  }
  if (port.isEmpty()) {
    const QString message = QStringLiteral("PORT NOT OPENED: no adapter \"%1\" found").arg(instrumentAdapter);
    err << message << Qt::endl;
    return {UPD_E_NO_PORT, message};
  }
  err << CLI_CannotOpen(port) << Qt::endl;
  return {UPD_E_NO_PORT, QStringLiteral("PORT NOT OPENED ") + port};
}

bool CLI_AdapterAnswers(const QString &port) { return unanswered(port).isEmpty(); }

TCliLink CLI_ConnectInstrument(const QString &port, QTextStream &err) {
  LINK_Initialize(FW_LinkHooks());
  TCliLink link;
  const auto failed = [&link](const TCliPortProblem &problem) {
    link.code = problem.code;
    link.message = problem.message;
    return link;
  };
  // A named port is opened as it is; without one the supervisor picks the
  // configured device or the instrument's adapter, and with neither there
  // is nothing to wait for.
  if (!port.isEmpty() && !LINK_Connect(port))
    return failed(CLI_PortProblem(port, err));
  if (port.isEmpty() && LINK_ConfiguredDevice().isEmpty() && CLI_DefaultPort().isEmpty())
    return failed(CLI_PortProblem({}, err));
  // A stop ends the wait: the job that follows sees it before its first
  // exchange.
  const uint32_t start = SYS_GetTick();
  const auto waited = [start] { return SYS_GetTick() - start >= uint32_t(CLI_InstrumentWaitMs); };
  while (LINK_DeviceMonitor().state == LINK_Absent && !JOB_StopAsked() && !waited()) {
    LINK_Supervise();
    if (LINK_DeviceMonitor().state == LINK_Absent)
      SYS_WaitMs(tickMs);
  }
  if (JOB_StopAsked()) {
    link.open = link.answering = true;
    return link;
  }
  if (LINK_PortMonitor().state == LINK_Absent) {
    // Opened and frozen at once, or never opened: say which.
    const QString tried = !port.isEmpty() ? port : CLI_DefaultPort();
    SER().serClose();
    return failed(CLI_PortProblem(tried, err));
  }
  link.open = true;
  link.answering = LINK_DeviceMonitor().state == LINK_Present;
  if (!link.answering) {
    link.code = CLI_E_INSTRUMENT_SILENT;
    link.message = QStringLiteral("INSTRUMENT DOES NOT ANSWER on %1 within %2 s")
                       .arg(SER().serGetCurrentDevice())
                       .arg(CLI_InstrumentWaitMs / 1000);
    err << link.message << ": check the cable and the instrument's power; a dead firmware is recovered by "
        << "an update in circuit" << Qt::endl;
  }
  return link;
}

void CLI_Disconnect() { SER().serClose(); }
