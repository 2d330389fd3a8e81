#pragma once
// What a command of korvanite-cli looks like to the dispatcher.
#include <QStringList>
#include <QTextStream>

enum TCliExit : int {
  CLI_Success = 0,
  CLI_Failure = 1, // the operation ran and failed
  CLI_Usage = 2,   // the command line was wrong
};

// args excludes the program and command names. Results go to out,
// diagnostics to err.
using TCliRun = int (*)(const QStringList &args, QTextStream &out, QTextStream &err);

struct TCliCommand {
  const char *name;
  const char *synopsis;
  const char *summary;
  TCliRun run;
  bool withoutCore = false; // runs before, and without, the core's start
  bool keepsLog = false;    // speaks to an instrument: its run's log is kept
  bool textOnly = false;    // prints a text of its own: no --json
};

int CLI_Dict(const QStringList &args, QTextStream &out, QTextStream &err);
int CLI_Hex(const QStringList &args, QTextStream &out, QTextStream &err);
int CLI_Log(const QStringList &args, QTextStream &out, QTextStream &err);
