// korvanite-cli update: the update button's job on the same core, with a
// headless shell.
#include "cli/update_command.h"

#include "cli/cli_command.h"
#include "cli/cli_port.h"
#include "cli/cli_shell.h"
#include "firmware/update_progress_text.h"
#include "device/link_supervisor.h"
#include "firmware/firmware_selection.h"
#include "firmware/import_file.h"
#include "firmware/update_firmware.h"
#include "firmware/update_state.h"
#include "foundation/job.h"
#include "foundation/tick.h"
#include "seriallink/ser_obj.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
void printResult(QTextStream &out, const TUPD_RESULT &result) {
  out << "mode=" << result.mode << '\n'
      << "verified=" << UPD_VerifiedText(result.verified) << '\n'
      << "result=" << (result.ok ? "OK" : "FAIL") << '\n';
  if (!result.ok)
    out << "code=" << result.code << '\n' << "message=" << result.message << '\n';
  out.flush();
}

// A run that ends before it starts: the reason on stderr, the result lines
// on stdout, as for any failed run.
int failEarly(QTextStream &out, QTextStream &err, int32_t code, const QString &message) {
  err << message << Qt::endl;
  TUPD_RESULT result;
  result.code = code;
  result.message = message;
  printResult(out, result);
  return CLI_Failure;
}

QString firmwareProblem(const QString &path) {
  const QFileInfo file(path);
  if (!file.exists())
    return QStringLiteral("no such file \"%1\"").arg(path);
  if (!file.isFile())
    return QStringLiteral("\"%1\" is not a regular file").arg(path);
  return {};
}
} // namespace

int CLI_Update(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption firmwareOption(QStringLiteral("firmware"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("NAME"));
  const QCommandLineOption noLive(QStringLiteral("no-live"));
  const QCommandLineOption noExecutive(QStringLiteral("no-executive"));
  const QCommandLineOption debug(QStringLiteral("debug"));
  const QCommandLineOption requireVerified(QStringLiteral("require-verified"));
  parser.addOptions({firmwareOption, portOption, noLive, noExecutive, debug, requireVerified});
  if (!parser.parse(QStringList{QStringLiteral("update")} + args) ||
      !parser.positionalArguments().isEmpty()) {
    err << (parser.errorText().isEmpty() ? QStringLiteral("update takes no arguments besides its options")
                                         : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }
  const QString firmwareFile = parser.value(firmwareOption);
  if (parser.isSet(firmwareOption) && !firmwareProblem(firmwareFile).isEmpty())
    return failEarly(out, err, UPD_E_NO_FIRMWARE, firmwareProblem(firmwareFile));
  const QString port = parser.isSet(portOption) ? CLI_PortName(parser.value(portOption)) : CLI_DefaultPort();
  if (port.isEmpty())
    return failEarly(out, err, UPD_E_NO_PORT,
                     QStringLiteral("PORT NOT OPENED: no adapter \"TMV-480Z\" found"));
  // Each run writes a log of its own (parallel runs on a production line
  // keep their exchanges apart), kept when the command ends.
  if (!LINK_Connect(port)) {
    err << CLI_CannotOpen(port) << Qt::endl;
    return failEarly(out, err, UPD_E_NO_PORT, QStringLiteral("PORT NOT OPENED ") + port);
  }
  TCliShell shell(out, err);
  const QString firmwarePath = QFileInfo(firmwareFile).absoluteFilePath();
  if (!firmwareFile.isEmpty() &&
      (!ImportFile(firmwarePath, false, TDS_OPTIONS{}) || FW_Selection().fwFile != firmwarePath)) {
    const QString why = FW_ImportRefusal();
    SER().serClose();
    return failEarly(out, err, UPD_E_NO_FIRMWARE,
                     QStringLiteral("\"%1\" is no firmware file").arg(firmwareFile) +
                         (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
  }
  TUpdateOptions options = UPD_ReadOptions();
  options.live = options.live && !parser.isSet(noLive);
  options.useExecutive = options.useExecutive && !parser.isSet(noExecutive);
  options.debug = options.debug || parser.isSet(debug);
  options.requireVerified = options.requireVerified || parser.isSet(requireVerified);
  const uint32_t t0 = SYS_GetTick();
  const TUPD_RESULT result = updateFirmware(options, &shell.update);
  err << UPD_RunSummary(shell.update.progress, SYS_GetTick() - t0) << Qt::endl;
  SER().serClose();
  printResult(out, result);
  return result.ok ? CLI_Success : CLI_Failure;
}
