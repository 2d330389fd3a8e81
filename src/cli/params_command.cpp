// korvanite-cli params [--port NAME] [--tsv] [--summary]: every parameter of
// the instrument as a table on stdout, CSV unless --tsv, for a quick look or
// a spreadsheet: the list's columns, then what a value may be.
#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_output.h"
#include "cli/cli_shell.h"
#include "cli/dataset_command_line.h"
#include "cli/dataset_commands.h"
#include "cli/table_format.h"
#include "dataset/parameter_list.h"
#include "device/frame_protocol.h"
#include "device/parameter_access.h"
#include "foundation/job.h"

int CLI_Params(const QStringList &args, QTextStream &out, QTextStream &err) {
  TDatasetCommandLine line;
  const QCommandLineOption tsv(QStringLiteral("tsv"));
  const QCommandLineOption summary(QStringLiteral("summary"));
  line.parser.addOptions({tsv, summary});
  if (!CLI_ParseDatasetArgs(line, QStringLiteral("params"), args, 0,
                            QStringLiteral("params [--port NAME] [--tsv] [--summary]"), err))
    return CLI_Usage;
  // stdout holds the table alone, so it can be piped into a reader as it is.
  QTextStream &closing = line.parser.isSet(summary) ? out : err;
  TCliShell shell(err, err);
  shell.job = TStopJob::Params;
  if (!CLI_ConnectInstrument(line.parser.value(line.port), err))
    return CLI_Finish(false, closing);
  const auto record = [&](const QStringList &fields, qsizetype firstText) {
    return line.parser.isSet(tsv) ? CLI_TsvRecord(fields) : CLI_CsvRecord(fields, firstText);
  };
  const bool stoppedFirst = JOB_StopAsked();
  const int count = stoppedFirst ? 0 : PRM_Count();
  TDS_ReadEnd end = stoppedFirst ? TDS_ReadEnd::Stopped : TDS_ReadEnd::Unanswered;
  int rows = 0;
  if (!stoppedFirst && DEV().lastResult == DEV_OK && count > 0) {
    const QStringList header = DS_HeaderLine().split(u',') + DS_LimitHeaders();
    out << record(header, header.size()) << '\n';
    end = DS_ReadDescriptors(
        count, [&](int, const TPRM_DATA &d) { out << record(DS_TableFields(d), DS_FirstTextField) << '\n'; },
        &rows);
  }
  out.flush();
  CLI_Disconnect();
  if (end == TDS_ReadEnd::Stopped) {
    closing << "objects=" << rows << '\n';
    return CLI_EndResult(
        closing, false, JOB_E_STOPPED,
        QStringLiteral("STOPPED BY USER, the table holds %1 of %2 parameters").arg(rows).arg(count));
  }
  const bool ok = end == TDS_ReadEnd::Complete;
  if (!ok)
    err << "the instrument did not answer" << Qt::endl;
  closing << "objects=" << (ok ? count : 0) << '\n';
  return CLI_Finish(ok, closing);
}
