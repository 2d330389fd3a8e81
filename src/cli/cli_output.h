#pragma once
// The one shape of a command's output. Every command ends with its result
// lines, "key=value" on stdout, "result=OK|FAIL" among them and, on failure,
// "code=" and "message=". Two options, taken off every command's arguments
// by the dispatcher, change only how they reach the user:
// --quiet: the result lines alone (no job lines, no progress);
// --json: one JSON document on stdout instead of the lines: the result
// lines as members, a table written as CSV as "rows", anything else as
// "lines"; a command may add members of its own (CLI_JsonAdd).
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTextStream>

// A file the command was to write could not be written.
constexpr int CLI_E_OUTPUT_FILE = 950;
// doctor found something that blocks using the tool.
constexpr int CLI_E_BLOCKED = 951;

enum class TCliStyle { Lines, Quiet, Json };

TCliStyle CLI_Style();
void CLI_SetStyle(TCliStyle style);
// Takes --json and --quiet out of args. False, with the reason in problem,
// when both are given or --json is given to a command that does not offer it.
bool CLI_TakeStyle(QStringList &args, bool jsonOffered, TCliStyle &style, QString &problem);

// The closing lines, "result=OK", or "result=FAIL", "code=" and
// "message=" (one line: line ends become blanks); returns the exit status.
int CLI_EndResult(QTextStream &out, bool ok, int code = 0, const QString &message = {});
// A failure that explains itself: the message on err as well.
int CLI_Fail(QTextStream &out, QTextStream &err, int code, const QString &message);

// "key=value" with a key of lower-case letters, digits and "_": a result
// line, as opposed to a job's "name=<value>" lines.
bool CLI_IsResultLine(const QString &line);
// The result lines of text, in order.
QString CLI_ResultLines(const QString &text);

// A member of the document that a command builds itself (a list of ports,
// the checks of doctor); it replaces a result line of the same key. Ignored
// unless the style is Json.
void CLI_JsonAdd(const QString &key, const QJsonValue &value);
// The document of what a command wrote to stdout and stderr: result lines
// of both as members (a plain number as a number), the rest of stdout as
// "rows" when it begins with a CSV header, else as "lines"; what stderr
// said besides goes to rest, for stderr.
QString CLI_JsonDocument(const QString &out, const QString &err, QString &rest);
// Back to the lines and no members (tests).
void CLI_ResetOutput();
