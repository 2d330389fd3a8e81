#pragma once
// What the dataset commands share: parsing with --port, the connection,
// and the closing result line.
#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

struct TDatasetCommandLine {
  QCommandLineParser parser;
  QCommandLineOption port{QStringLiteral("port"), QString(), QStringLiteral("NAME")};
};

// False, with the parser's or the given complaint on err, on a usage error.
bool CLI_ParseDatasetArgs(TDatasetCommandLine &line, const QString &command, const QStringList &args,
                          int positionals, const QString &usage, QTextStream &err);
// "result=OK|FAIL" and the exit status that goes with it.
int CLI_Finish(bool ok, QTextStream &out);
