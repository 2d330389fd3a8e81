#pragma once
// tmv480z-sim run as a process of its own, as a production line's bench
// runs one per adapter.
#include <QProcess>
#include <QString>
#include <QStringList>

// A tmv480z-sim process serving one adapter with a PIC24 whose flash holds
// the test image of the given version (extra: more simulator options).
class TSimProcess {
public:
  TSimProcess(const QString &serial, const QString &version, const QStringList &extra = {}) {
    process.start(QStringLiteral(TMV480Z_SIM_PATH),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--serial"),
                              serial, QStringLiteral("--pic"), QStringLiteral("EP512"),
                              QStringLiteral("--fw-version"), version} +
                      extra);
    while (endpoint.isEmpty() && process.waitForReadyRead(10000)) {
      const QString line = QString::fromLatin1(process.readLine()).trimmed();
      if (line.startsWith(QLatin1String("KORVANITE_VIRTUAL_ADAPTERS=")))
        endpoint = line.section(QLatin1Char('='), 1);
    }
  }
  ~TSimProcess() { stop(); }
  // Stops the simulator; its last line tells what the part holds and runs.
  QString stop() {
    if (process.state() != QProcess::NotRunning) {
      process.terminate();
      process.waitForFinished(10000);
    }
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
  }
  QProcess process;
  QString endpoint;
};
