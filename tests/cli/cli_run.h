#pragma once
// korvanite-cli run as a user runs it.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// program: the tool, or a copy of it in a folder of a test's own.
inline TRun runProgram(const QString &program, const QStringList &args,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  TRun run;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    return run;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

inline TRun runCli(const QStringList &args,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  return runProgram(QStringLiteral(KORVANITE_CLI_PATH), args, env);
}
