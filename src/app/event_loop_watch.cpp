#include "app/event_loop_watch.h"

#include <QDateTime>
#include <algorithm>

namespace {
constexpr int tickMs = 10;
constexpr qint64 reportMs = 1000;
} // namespace

TEventLoopWatch::TEventLoopWatch(QObject *parent) : QObject(parent) {
  const QString path = qEnvironmentVariable("KORVANITE_EVENT_LOOP_LOG");
  if (path.isEmpty())
    return;
  log.setFileName(path);
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
    return;
  timer.setTimerType(Qt::PreciseTimer);
  connect(&timer, &QTimer::timeout, this, &TEventLoopWatch::tick);
  timer.start(tickMs);
  sinceTick.start();
  sinceReport.start();
}

void TEventLoopWatch::tick() {
  longestStallMs = std::max(longestStallMs, sinceTick.restart() - tickMs);
  if (sinceReport.elapsed() < reportMs)
    return;
  log.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' +
            QByteArray::number(longestStallMs) + '\n');
  log.flush();
  longestStallMs = 0;
  sinceReport.restart();
}
