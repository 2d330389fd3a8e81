#pragma once
// How late the window's event loop runs, for tests and field checks: with
// KORVANITE_EVENT_LOOP_LOG naming a file, a timer on the GUI thread notes
// how much later than due each of its ticks comes, and once a second
// appends "<ms since the epoch> <longest stall of that second in ms>".
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

class TEventLoopWatch : public QObject {
  Q_OBJECT
public:
  // Does nothing when the variable is not set.
  explicit TEventLoopWatch(QObject *parent);

private:
  void tick();

  QTimer timer;
  QElapsedTimer sinceTick;
  QElapsedTimer sinceReport;
  qint64 longestStallMs = 0;
  QFile log;
};
