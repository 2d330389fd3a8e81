// korvanite-cli identify [--port NAME]: puts the instrument's PIC24 into
// ICSP through the adapter's CBUS pins, identifies it, then restarts the
// instrument and hands the pins back.
#include "cli/identify_command.h"

#include "cli/cli_command.h"
#include "cli/cli_port.h"
#include "firmware/update_firmware.h"
#include "foundation/tick.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"
#include "icsp/pic_wire.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/ser_obj.h"

#include <QCommandLineParser>

namespace {

const QString instrumentAdapter = QStringLiteral("TMV-480Z");

TPicIdentity identify() {
  PIC_ClearError();
  PIC_WriteCBus(CBUS_ProgrammerIdle);
  PIC_DriveCtrlBits(true);
  PIC_WaitMs(100);
  PIC_EnterIcsp();
  return PIC_Identify();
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
  const QString port = parser.isSet(portOption) ? CLI_PortName(parser.value(portOption)) : CLI_DefaultPort();
  if (port.isEmpty()) {
    err << "no adapter \"" << instrumentAdapter << "\" found" << Qt::endl;
    out << "result=FAIL" << Qt::endl;
    return CLI_Failure;
  }
  if (!SER().serOpen(port, 0, 500000, 8, 1, 0, 100, 1, 1)) {
    err << CLI_CannotOpen(port) << Qt::endl;
    out << "result=FAIL" << Qt::endl;
    return CLI_Failure;
  }
  const TPicIdentity id = identify();
  const QString error = PIC_ErrorText();
  UPD_ResetPulse();
  SER().serClose();
  if (!error.isEmpty()) {
    err << error << Qt::endl;
    out << "code=" << PIC().err.cod << '\n' << "result=FAIL" << Qt::endl;
    return CLI_Failure;
  }
  out << "part=" << id.partName << '\n'
      << "family=" << PIC().family << '\n'
      << "executive=" << (id.executive ? "True" : "False") << '\n'
      << "version=" << id.version << '\n'
      << "result=OK" << Qt::endl;
  return CLI_Success;
}
