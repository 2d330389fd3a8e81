#pragma once
// What update and verify share on the command line: the adapter opened,
// the firmware file taken, the run's report and its production-log line.
#include "firmware/run_record.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTextStream>

struct TFirmwareRunArgs {
  QCommandLineOption firmware{QStringLiteral("firmware"), QString(), QStringLiteral("FILE")};
  QCommandLineOption port{QStringLiteral("port"), QString(), QStringLiteral("NAME")};
  QCommandLineOption report{QStringLiteral("report"), QString(), QStringLiteral("FILE")};
  QCommandLineOption noExecutive{QStringLiteral("no-executive")};
  QCommandLineOption debug{QStringLiteral("debug")};
  void addTo(QCommandLineParser &parser) const {
    parser.addOptions({firmware, port, report, noExecutive, debug});
  }
};

// The port opened and the firmware file imported; the report started with
// what is known so far. False when the run cannot start: its failure is
// printed and reported, status holds the exit status.
bool CLI_StartFirmwareRun(const QCommandLineParser &parser, const TFirmwareRunArgs &args, TRunReport &report,
                          QTextStream &out, QTextStream &err, int &status);
// The end of a run: the port closed, the log kept, the report written to
// --report and appended to the production log; the result lines printed
// (extra: lines of the command's own before result=), a failure's message
// on err as well unless said already. Returns the exit status.
int CLI_EndFirmwareRun(const QCommandLineParser &parser, const TFirmwareRunArgs &args, TRunReport &report,
                       const QStringList &extra, QTextStream &out, QTextStream &err, bool said = false);
