#pragma once
// The one shape of a command's output. Every command ends with its result
// lines, "key=value" on stdout, "result=OK|FAIL" among them and, on failure,
// "code=" and "message=". Two options, taken off every command's arguments
// by the dispatcher, change only how they reach the user:
// --quiet: the result lines alone (no job lines, no progress);
// --json: one JSON document on stdout instead of the lines: the result
// lines as members, a table written as CSV as "rows", anything else as
// "lines"; a command may add members of its own (CLI_JsonAdd).
// A usage error ends alike, with code CLI_E_USAGE and exit status 2.
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTextStream>

// A file the command was to write could not be written.
constexpr int CLI_E_OUTPUT_FILE = 950;
// doctor found something that blocks using the tool.
constexpr int CLI_E_BLOCKED = 951;
// The command line was wrong (exit status 2).
constexpr int CLI_E_USAGE = 952;
// The adapter is listed or reached, but does not answer its requests (a
// frozen adapter or adapter server).
constexpr int CLI_E_ADAPTER_SILENT = 953;
// The adapter is open, but the instrument's firmware does not answer.
constexpr int CLI_E_INSTRUMENT_SILENT = 954;
// dict: the file cannot be read or is no dictionary, its checksum line does
// not match, or the text is not in the dictionary.
constexpr int CLI_E_DICTIONARY = 955;
// log: no protocol log to print or follow.
constexpr int CLI_E_NO_LOG = 956;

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
// The result lines of a usage error, problem as the message; returns the
// exit status 2. A problem of several lines gives its first.
int CLI_UsageResult(QTextStream &out, const QString &problem);

// Where the words that answer a stop signal go: stderr itself, also while
// --quiet or --json hold the command's other output back. Null: the
// command's own err.
void CLI_SetNoticeStream(QTextStream *stream);
QTextStream *CLI_NoticeStream();

// "key=value" with a key of lower-case letters, digits and "_": a result
// line, as opposed to a job's "name=<value>" lines.
bool CLI_IsResultLine(const QString &line);
// The result lines of text, in order.
QString CLI_ResultLines(const QString &text);

// A member of the document that a command builds itself (a list of ports,
// the checks of doctor, the rows of params with their numbers as numbers);
// its key is no result line's, so a key means the same in both forms, and
// it replaces the "rows" or "lines" made of the text. Ignored unless the
// style is Json.
void CLI_JsonAdd(const QString &key, const QJsonValue &value);
// The document of what a command wrote to stdout and stderr: result lines
// of both as members (a plain number as a number), the rest of stdout as
// "rows" when it begins with a CSV header, else as "lines"; what stderr
// said besides goes to rest, for stderr.
QString CLI_JsonDocument(const QString &out, const QString &err, QString &rest);
// Back to the lines and no members (tests).
void CLI_ResetOutput();
