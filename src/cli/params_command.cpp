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

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <iterator>

namespace {
// export's code for an instrument that holds no parameters.
constexpr int noParameters = 502;

// Columns of the table that hold numbers, and the flags in hex.
constexpr qsizetype numberColumns[] = {0, 1, 3, 7, 8, 9};
constexpr qsizetype flagsColumn = 2;
constexpr qsizetype readOnlyColumn = 10;

// One row of the table as a JSON object: numbers as numbers, read-only as
// true or false, the texts as texts; the same values the text shows.
QJsonObject jsonRow(const QStringList &header, const QStringList &fields) {
  QJsonObject row;
  for (qsizetype i = 0; i < header.size() && i < fields.size(); ++i) {
    const QString &field = fields[i];
    QJsonValue value(field);
    if (std::find(std::begin(numberColumns), std::end(numberColumns), i) != std::end(numberColumns))
      value = double(field.toLongLong());
    else if (i == flagsColumn)
      value = double(field.toUInt(nullptr, 16));
    else if (i == readOnlyColumn)
      value = field == QLatin1String("yes");
    row.insert(header[i], value);
  }
  return row;
}
} // namespace

int CLI_Params(const QStringList &args, QTextStream &out, QTextStream &err) {
  TDatasetCommandLine line;
  const QCommandLineOption tsv(QStringLiteral("tsv"));
  const QCommandLineOption summary(QStringLiteral("summary"));
  line.parser.addOptions({tsv, summary});
  if (!CLI_ParseDatasetArgs(line, QStringLiteral("params"), args, 0,
                            QStringLiteral("params [--port NAME] [--tsv] [--summary]"), err))
    return CLI_Usage;
  // stdout holds the table alone, so it can be piped into a reader as it
  // is; the closing lines follow it with --summary, --quiet and --json, and
  // on any failure, so that a script reads why.
  const bool closingAfter = line.parser.isSet(summary) || CLI_Style() != TCliStyle::Lines;
  TCliShell shell(err, err);
  shell.job = TStopJob::Params;
  const TCliLink link = CLI_ConnectInstrument(line.parser.value(line.port), err);
  if (!link.open || !link.answering) {
    CLI_Disconnect();
    out << "objects=0\n";
    return CLI_EndResult(out, false, link.code, link.message);
  }
  const auto record = [&](const QStringList &fields, qsizetype firstText) {
    return line.parser.isSet(tsv) ? CLI_TsvRecord(fields) : CLI_CsvRecord(fields, firstText);
  };
  const bool json = CLI_Style() == TCliStyle::Json;
  const bool stoppedFirst = JOB_StopAsked();
  const int count = stoppedFirst ? 0 : PRM_Count();
  const bool counted = stoppedFirst || DEV().lastResult == DEV_OK;
  TDS_ReadEnd end = stoppedFirst ? TDS_ReadEnd::Stopped : TDS_ReadEnd::Unanswered;
  int rows = 0;
  QJsonArray jsonRows;
  if (!stoppedFirst && counted && count > 0) {
    const QStringList header = DS_HeaderLine().split(u',') + DS_LimitHeaders();
    if (!json)
      out << record(header, header.size()) << '\n';
    end = DS_ReadDescriptors(
        count,
        [&](int, const TPRM_DATA &d) {
          const QStringList fields = DS_TableFields(d);
          if (json)
            jsonRows.append(jsonRow(header, fields));
          else
            out << record(fields, DS_FirstTextField) << '\n';
        },
        &rows);
  }
  out.flush();
  CLI_Disconnect();
  CLI_JsonAdd(QStringLiteral("rows"), jsonRows);
  if (end == TDS_ReadEnd::Complete) {
    QTextStream &closing = closingAfter ? out : err;
    closing << "objects=" << count << '\n';
    return CLI_EndResult(closing, true);
  }
  out << "objects=" << rows << '\n';
  if (end == TDS_ReadEnd::Stopped)
    return CLI_EndResult(
        out, false, JOB_E_STOPPED,
        QStringLiteral("STOPPED BY USER, the table holds %1 of %2 parameters").arg(rows).arg(count));
  if (counted && count == 0)
    return CLI_Fail(out, err, noParameters, QStringLiteral("the instrument holds no parameters"));
  return CLI_Fail(out, err, CLI_E_INSTRUMENT_SILENT,
                  counted ? QStringLiteral("INSTRUMENT DOES NOT ANSWER at parameter index %1, the table "
                                           "holds %1 of %2 parameters")
                                .arg(rows)
                                .arg(count)
                          : QStringLiteral("INSTRUMENT DOES NOT ANSWER to the parameter count"));
}
