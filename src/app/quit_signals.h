#pragma once
// A session's end (SIGTERM at logout, SIGHUP, Ctrl-C on the terminal that
// started the window) quits the way File > Quit does, so the settings are
// saved and the log is kept. The handler only writes a byte to a socket
// pair; the window's event loop reads it and quits.
#include <QObject>

class QSocketNotifier;

class TQuitSignals : public QObject {
  Q_OBJECT
public:
  explicit TQuitSignals(QObject *parent);
  ~TQuitSignals() override;

private:
  void received();

  QSocketNotifier *notifier_ = nullptr;
};
