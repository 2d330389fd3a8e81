#pragma once
// What the dataset commands share: parsing with --port.
#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

struct TDatasetCommandLine {
  QCommandLineParser parser;
  QCommandLineOption port{QStringLiteral("port"), QString(), QStringLiteral("NAME")};
};

// False, with the parser's or the given complaint and the usage on err, on a
// usage error.
bool CLI_ParseDatasetArgs(TDatasetCommandLine &line, const QString &command, const QStringList &args,
                          int positionals, const QString &usage, QTextStream &err);
