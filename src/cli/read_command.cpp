// korvanite-cli read: the instrument's firmware into a firmware file.
#include "cli/read_command.h"

#include "cli/cli_command.h"
#include "cli/cli_output.h"
#include "cli/cli_port.h"
#include "cli/cli_shell.h"
#include "cli/firmware_info_lines.h"
#include "device/link_supervisor.h"
#include "firmware/firmware_read.h"
#include "firmware/update_plan.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/regular_file.h"
#include "foundation/textfile.h"
#include "seriallink/ser_obj.h"

#include <QCommandLineParser>

namespace {
QString orNone(const QString &text) { return text.isEmpty() ? QStringLiteral("none") : text; }
} // namespace

int CLI_Read(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption outOption(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("NAME"));
  const QCommandLineOption withExecutive(QStringLiteral("with-executive"));
  const QCommandLineOption loadExecutive(QStringLiteral("load-executive"));
  const QCommandLineOption debug(QStringLiteral("debug"));
  parser.addOptions({outOption, portOption, withExecutive, loadExecutive, debug});
  if (!parser.parse(QStringList{QStringLiteral("read")} + args) || !parser.positionalArguments().isEmpty() ||
      !parser.isSet(outOption)) {
    err << (parser.errorText().isEmpty()
                ? QStringLiteral("read needs --out FILE and takes no other arguments")
                : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }
  const QString path = parser.value(outOption);
  if (const QString problem = FIL_RegularOutputProblem(path); !problem.isEmpty())
    return CLI_Fail(out, err, CLI_E_OUTPUT_FILE, problem);
  TCliShell shell(out, err);
  shell.job = TStopJob::Read;
  const QString port = parser.isSet(portOption) ? CLI_PortName(parser.value(portOption)) : CLI_DefaultPort();
  if (port.isEmpty())
    return CLI_Fail(out, err, UPD_E_NO_PORT,
                    QStringLiteral("PORT NOT OPENED: no adapter \"TMV-480Z\" found"));
  if (!LINK_Connect(port)) {
    err << CLI_CannotOpen(port) << Qt::endl;
    return CLI_EndResult(out, false, UPD_E_NO_PORT, QStringLiteral("PORT NOT OPENED ") + port);
  }
  // A stop asked while connecting reaches the read before its first step.
  JOB_StopAsked();
  const TUpdateOptions settings = UPD_ReadOptions();
  TReadOptions options;
  options.withExecutive = parser.isSet(withExecutive);
  options.loadExecutive = parser.isSet(loadExecutive);
  options.allowTestImages = settings.allowTestImages;
  options.debug = settings.debug || parser.isSet(debug);
  const TREAD_RESULT result = FW_ReadFirmware(options, &shell.update);
  SER().serClose();
  if (!result.deviceSerial.isEmpty())
    LOG_SetSerial(result.deviceSerial);

  out << "firmware=" << orNone(result.deviceVersion) << '\n'
      << "serial=" << orNone(result.deviceSerial) << '\n'
      << "executive_loaded=" << (result.executiveLoaded ? "yes" : "no") << '\n'
      << "rows_read=" << result.tally.rowsRead << '\n'
      << "pages_erased=" << result.tally.pagesErased << '\n'
      << "transfers=" << result.transfers << '\n';
  // Whole and checked, or no file at all.
  if (result.lines.isEmpty())
    return CLI_EndResult(out, false, result.code, result.message);
  if (!TXT_WriteFile(path, result.lines, TTextEncoding::Ansi))
    return CLI_Fail(out, err, CLI_E_OUTPUT_FILE, QStringLiteral("FILE NOT WRITTEN: \"%1\"").arg(path));
  out << "file=" << path << '\n';
  for (const QString &line : CLI_FirmwareInfoLines(result.info))
    out << line << '\n';
  return CLI_EndResult(out, result.ok, result.code, result.message);
}
