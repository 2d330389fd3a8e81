#include "cli/cli_output.h"

#include "cli/cli_command.h"
#include "cli/table_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
struct TOutputState {
  TCliStyle style = TCliStyle::Lines;
  QJsonObject added;
  QTextStream *notices = nullptr;
};

TOutputState &state() {
  static TOutputState s;
  return s;
}

QStringList linesOf(const QString &text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.constLast().isEmpty())
    lines.removeLast();
  return lines;
}

QJsonValue valueOf(const QString &text) {
  // A leading zero (a serial number) or a long number stays text.
  static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})$"));
  return number.match(text).hasMatch() ? QJsonValue(text.toLongLong()) : QJsonValue(text);
}

void addResultLine(QJsonObject &document, const QString &line) {
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  document.insert(line.left(equals), valueOf(line.mid(equals + 1)));
}

// A CSV table: the header's fields name each row's members.
QJsonArray rowsOf(const QStringList &lines) {
  const QStringList header = CLI_CsvFields(lines.constFirst());
  QJsonArray rows;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList fields = CLI_CsvFields(lines[i]);
    QJsonObject row;
    for (qsizetype f = 0; f < header.size() && f < fields.size(); ++f)
      row.insert(header[f], fields[f]);
    rows.append(row);
  }
  return rows;
}

bool isCsvHeader(const QString &line) {
  static const QRegularExpression header(QStringLiteral("^\"?[A-Za-z_]+\"?(,\"?[A-Za-z_ ]+\"?)+$"));
  return header.match(line).hasMatch();
}
} // namespace

TCliStyle CLI_Style() { return state().style; }

void CLI_SetStyle(TCliStyle style) { state().style = style; }

bool CLI_TakeStyle(QStringList &args, bool jsonOffered, TCliStyle &style, QString &problem) {
  const bool json = args.removeAll(QStringLiteral("--json")) > 0;
  const bool quiet = args.removeAll(QStringLiteral("--quiet")) > 0;
  style = json ? TCliStyle::Json : quiet ? TCliStyle::Quiet : TCliStyle::Lines;
  if (json && quiet)
    problem = QStringLiteral("give one of --json and --quiet");
  else if (json && !jsonOffered)
    problem = QStringLiteral("this command has no --json");
  else
    problem.clear();
  return problem.isEmpty();
}

int CLI_EndResult(QTextStream &out, bool ok, int code, const QString &message) {
  out << "result=" << (ok ? "OK" : "FAIL") << '\n';
  if (!ok) {
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    out << "code=" << code << '\n'
        << "message=" << QString(message).replace(lineEnds, QStringLiteral(" ")) << '\n';
  }
  out.flush();
  return ok ? CLI_Success : CLI_Failure;
}

int CLI_Fail(QTextStream &out, QTextStream &err, int code, const QString &message) {
  err << message << Qt::endl;
  return CLI_EndResult(out, false, code, message);
}

int CLI_UsageResult(QTextStream &out, const QString &problem) {
  QString first;
  for (const QString &line : linesOf(problem))
    if (!line.trimmed().isEmpty()) {
      first = line.trimmed();
      break;
    }
  CLI_EndResult(out, false, CLI_E_USAGE, first.isEmpty() ? QStringLiteral("usage error") : first);
  return CLI_Usage;
}

void CLI_SetNoticeStream(QTextStream *stream) { state().notices = stream; }

QTextStream *CLI_NoticeStream() { return state().notices; }

bool CLI_IsResultLine(const QString &line) {
  static const QRegularExpression result(QStringLiteral("^[a-z][a-z0-9_]*=(?!<)"));
  return result.match(line).hasMatch();
}

QString CLI_ResultLines(const QString &text) {
  QString kept;
  for (const QString &line : linesOf(text))
    if (CLI_IsResultLine(line))
      kept += line + QLatin1Char('\n');
  return kept;
}

void CLI_JsonAdd(const QString &key, const QJsonValue &value) {
  if (state().style == TCliStyle::Json)
    state().added.insert(key, value);
}

QString CLI_JsonDocument(const QString &out, const QString &err, QString &rest) {
  QJsonObject document;
  QStringList other;
  for (const QString &line : linesOf(out)) {
    if (CLI_IsResultLine(line))
      addResultLine(document, line);
    else
      other << line;
  }
  rest.clear();
  for (const QString &line : linesOf(err)) {
    if (CLI_IsResultLine(line))
      addResultLine(document, line);
    else
      rest += line + QLatin1Char('\n');
  }
  // A command's own members: lists, and rows with their numbers as numbers.
  for (auto member = state().added.constBegin(); member != state().added.constEnd(); ++member)
    document.insert(member.key(), member.value());
  // A table's rows, unless a member of that name is there (import's count).
  const bool ownRows = document.contains(QStringLiteral("rows"));
  if (!other.isEmpty() && isCsvHeader(other.constFirst())) {
    if (!ownRows)
      document.insert(QStringLiteral("rows"), rowsOf(other));
  } else if (!other.isEmpty()) {
    document.insert(QStringLiteral("lines"), QJsonArray::fromStringList(other));
  }
  return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}

void CLI_ResetOutput() { state() = TOutputState{}; }
