#pragma once
// A log file is held by the process that writes it for as long as it
// writes it: an advisory lock on an open descriptor, which the system lets
// go when the process ends, however it ends. Whoever keeps or cleans up logs
// (the window at its start and end) moves or deletes only a log it can take,
// so a command line's run beside a window keeps its log whole.
#include <QString>

class TLogHold {
public:
  TLogHold() = default;
  ~TLogHold();
  TLogHold(const TLogHold &) = delete;
  TLogHold &operator=(const TLogHold &) = delete;

  // Writer: holds the existing file at path (shared with other writers of
  // the same file). False when it is missing or was moved meanwhile.
  bool hold(const QString &path);
  // Keeper: takes the file alone, for a move or a delete; false while a
  // living writer holds it.
  bool take(const QString &path);
  void release();
  // The path last held or taken while the hold lasts; empty otherwise.
  const QString &path() const { return path_; }

private:
  bool lockAt(const QString &path, int operation);

  int fd_ = -1;
  QString path_;
};
