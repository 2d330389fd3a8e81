// korvanite-cli verify: the instrument against the image, nothing written.
#include "cli/verify_command.h"

#include "cli/cli_command.h"
#include "cli/cli_shell.h"
#include "cli/firmware_run.h"
#include "firmware/verify_image.h"
#include "foundation/job.h"
#include "icsp/pic_state.h"

int CLI_Verify(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const TFirmwareRunArgs common;
  const QCommandLineOption versionOnly(QStringLiteral("version-only"));
  common.addTo(parser);
  parser.addOption(versionOnly);
  if (!parser.parse(QStringList{QStringLiteral("verify")} + args) ||
      !parser.positionalArguments().isEmpty()) {
    err << (parser.errorText().isEmpty() ? QStringLiteral("verify takes no arguments besides its options")
                                         : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }
  TRunReport report;
  report.command = QStringLiteral("verify");
  int status = CLI_Failure;
  if (!CLI_StartFirmwareRun(parser, common, report, out, err, status))
    return status;
  TCliShell shell(out, err);
  shell.job = TStopJob::Verify;
  // A stop asked while connecting reaches the run before its first step.
  JOB_StopAsked();
  TUpdateOptions options = UPD_ReadOptions();
  options.useExecutive = options.useExecutive && !parser.isSet(common.noExecutive);
  options.debug = options.debug || parser.isSet(common.debug);
  const TVERIFY_RESULT result = FW_VerifyImage(options, parser.isSet(versionOnly), &shell.update);

  FW_RecordVerify(result, shell.update.progress, report);
  QStringList extra{QStringLiteral("image_version=") + result.imageVersion};
  QStringList rows;
  for (const uint32_t row : result.differingRows)
    rows << QStringLiteral("0x") + PIC_Hex(row, 4);
  if (!rows.isEmpty())
    extra << QStringLiteral("differing_rows=") + rows.join(QLatin1Char(' '));
  if (!result.configDifference.isEmpty())
    extra << QStringLiteral("differing_configuration=") + result.configDifference;
  return CLI_EndFirmwareRun(parser, common, report, extra, out, err);
}
