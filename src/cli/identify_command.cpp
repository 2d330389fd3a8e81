// korvanite-cli identify [--port NAME]: asks the running firmware for its
// version and serial number, then puts the instrument's PIC24 into ICSP
// through the adapter's CBUS pins, identifies it, restarts the instrument
// and hands the pins back.
#include "cli/identify_command.h"

#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_output.h"
#include "cli/cli_port.h"
#include "cli/cli_shell.h"
#include "device/link_supervisor.h"
#include "device/panel_state.h"
#include "firmware/update_firmware.h"
#include "firmware/update_stages.h"
#include "firmware/update_state.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

#include <QCommandLineParser>
#include <optional>

namespace {

struct TFirmwareIdentity {
  QString version = QStringLiteral("none");
  QString serial = QStringLiteral("none");
};

// What the running firmware says of itself; a dead or blank instrument
// says nothing, and the in-circuit part still tells what it is.
TFirmwareIdentity askFirmware(const QString &port) {
  TFirmwareIdentity identity;
  QString ignored;
  QTextStream quiet(&ignored);
  if (CLI_ConnectInstrument(port, quiet).answering && LINK_DeviceMonitor().state != LINK_Absent) {
    const TPanelState &panel = PANEL();
    if (!panel.devVer.isEmpty() && panel.devVer != QLatin1String("?"))
      identity.version = panel.devVer;
    if (!panel.devSer.isEmpty()) {
      identity.serial = panel.devSer;
      LOG_SetSerial(panel.devSer);
    }
  }
  CLI_Disconnect();
  return identity;
}

// Nothing when a stop came before the part was entered.
std::optional<TPicIdentity> identify() {
  UPD_TakePins();
  if (JOB_StopAsked())
    return std::nullopt;
  PIC_EnterIcsp();
  return PIC_Identify();
}

int stopped(QTextStream &out, const QString &where) {
  return CLI_EndResult(out, false, JOB_E_STOPPED, QStringLiteral("STOPPED BY USER ") + where);
}

} // namespace

int CLI_Identify(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("NAME"));
  parser.addOption(portOption);
  if (!parser.parse(QStringList{QStringLiteral("identify")} + args) ||
      !parser.positionalArguments().isEmpty()) {
    err << (parser.errorText().isEmpty() ? QStringLiteral("identify takes no arguments besides --port NAME")
                                         : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }
  TCliShell shell(out, err);
  shell.job = TStopJob::Identify;
  const QString port = parser.isSet(portOption) ? CLI_PortName(parser.value(portOption)) : CLI_DefaultPort();
  if (port.isEmpty()) {
    const TCliPortProblem problem = CLI_PortProblem({}, err);
    return CLI_EndResult(out, false, problem.code, problem.message);
  }
  const TFirmwareIdentity firmware = askFirmware(port);
  if (JOB_StopAsked()) {
    out << "firmware=" << firmware.version << '\n' << "serial=" << firmware.serial << '\n';
    return stopped(out, QStringLiteral("before the pins were taken"));
  }
  // An adapter that froze while the firmware was asked is not opened again.
  if (!CLI_AdapterAnswers(port) || !SER().serOpen(port, 0, 500000, 8, 1, 0, 100, 1, 1) || !SER().serValid()) {
    SER().serClose();
    const TCliPortProblem problem = CLI_PortProblem(port, err);
    return CLI_EndResult(out, false, problem.code, problem.message);
  }
  const std::optional<TPicIdentity> identified = identify();
  const TERROR_OBJECT error = PIC().err;
  // Whatever came of it, the instrument runs again and the pins are free.
  UPD_ResetPulse();
  SER().serClose();
  out << "firmware=" << firmware.version << '\n' << "serial=" << firmware.serial << '\n';
  if (!identified || (JOB_StopAsked() && error.cod == 0))
    return stopped(out, QStringLiteral("before the part was named; the instrument was restarted"));
  if (error.cod != 0 && !CLI_AdapterAnswers(port)) {
    const TCliPortProblem problem = CLI_PortProblem(port, err);
    return CLI_EndResult(out, false, problem.code, problem.message);
  }
  if (error.cod != 0)
    return CLI_Fail(out, err, error.cod, error.msg);
  const TPicIdentity &id = *identified;
  out << "part=" << id.partName << '\n'
      << "family=" << PIC().family << '\n'
      << "executive=" << (id.executive ? "yes" : "no") << '\n'
      << "executive_version=" << id.version << '\n';
  return CLI_EndResult(out, true);
}
