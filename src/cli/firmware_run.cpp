#include "cli/firmware_run.h"

#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_output.h"
#include "cli/cli_port.h"
#include "cli/run_log.h"
#include "device/link_supervisor.h"
#include "firmware/firmware_selection.h"
#include "firmware/import_file.h"
#include "seriallink/ser_obj.h"

#include <QFileInfo>

namespace {
QString firmwareProblem(const QString &path) {
  const QFileInfo file(path);
  if (!file.exists())
    return QStringLiteral("no such file \"%1\"").arg(path);
  if (!file.isFile())
    return QStringLiteral("\"%1\" is not a regular file").arg(path);
  return {};
}

bool failStart(const QCommandLineParser &parser, const TFirmwareRunArgs &args, TRunReport &report,
               QTextStream &out, QTextStream &err, int32_t code, const QString &message, int &status,
               bool said = false) {
  if (!said)
    err << message << Qt::endl;
  report.code = code;
  report.message = message;
  status = CLI_EndFirmwareRun(parser, args, report, {}, out, err, true);
  return false;
}
} // namespace

bool CLI_StartFirmwareRun(const QCommandLineParser &parser, const TFirmwareRunArgs &args, TRunReport &report,
                          QTextStream &out, QTextStream &err, int &status) {
  report.start = QDateTime::currentDateTime();
  report.mode = QStringLiteral("NONE");
  report.verified = QStringLiteral("none");
  const QString firmwareFile = parser.value(args.firmware);
  if (parser.isSet(args.firmware) && !firmwareProblem(firmwareFile).isEmpty())
    return failStart(parser, args, report, out, err, UPD_E_NO_FIRMWARE, firmwareProblem(firmwareFile),
                     status);
  const QString port = parser.isSet(args.port) ? CLI_PortName(parser.value(args.port)) : CLI_DefaultPort();
  FW_RecordPort(port, report);
  // Each run writes a log of its own (parallel runs on a production line
  // keep their exchanges apart), kept when the command ends. An adapter
  // that freezes while it opens is named as such, at once.
  if (port.isEmpty() || !LINK_Connect(port) || !SER().serValid()) {
    SER().serClose();
    const TCliPortProblem problem = CLI_PortProblem(port, err);
    return failStart(parser, args, report, out, err, problem.code, problem.message, status, true);
  }
  const QString firmwarePath = QFileInfo(firmwareFile).absoluteFilePath();
  if (!firmwareFile.isEmpty() &&
      (!ImportFile(firmwarePath, false, TDS_OPTIONS{}) || FW_Selection().fwFile != firmwarePath)) {
    const QString why = FW_ImportRefusal();
    SER().serClose();
    return failStart(parser, args, report, out, err, FW_ImportRefusalCode(),
                     QStringLiteral("\"%1\" is no firmware file").arg(firmwareFile) +
                         (why.isEmpty() ? QString() : QStringLiteral(": ") + why),
                     status);
  }
  FW_RecordImage(report);
  return true;
}

int CLI_EndFirmwareRun(const QCommandLineParser &parser, const TFirmwareRunArgs &args, TRunReport &report,
                       const QStringList &extra, QTextStream &out, QTextStream &err, bool said) {
  SER().serClose();
  if (!FW_RecordEnd(CLI_FinishRunLog(true), report))
    err << "the production log " << FW_RunLinesFile() << " cannot be written" << Qt::endl;
  QString why;
  const bool reported =
      !parser.isSet(args.report) || FW_WriteRecord(parser.value(args.report), FW_RecordJson(report), why);
  out << "mode=" << report.mode << '\n' << "verified=" << report.verified << '\n';
  for (const QString &line : extra)
    out << line << '\n';
  if (report.ok && !reported)
    return CLI_Fail(out, err, CLI_E_OUTPUT_FILE, why);
  if (!reported)
    err << why << Qt::endl;
  // A failure explains itself on stderr too, as every command's does.
  if (!report.ok && !report.message.isEmpty() && !said)
    err << report.message << Qt::endl;
  return CLI_EndResult(out, report.ok, report.code, report.message);
}
