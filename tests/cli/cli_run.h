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

inline TRun runCli(const QStringList &args,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(KORVANITE_CLI_PATH), args);
  TRun run;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
    return run;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}
