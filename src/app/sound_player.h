#pragma once
// Plays the signal sounds carried as resources on a thread of their own, one
// after the other, so the window never waits for a sound; without an audio
// output, or for an index that names no sound, the system beep stands in.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// ":/sounds/<name>.wav", empty for an index that names no sound.
QString SND_ResourcePath(int index);

class TSoundPlayer : public QObject {
  Q_OBJECT
public:
  explicit TSoundPlayer(QObject *parent);
  ~TSoundPlayer() override;
  TSoundPlayer(const TSoundPlayer &) = delete;
  TSoundPlayer &operator=(const TSoundPlayer &) = delete;
  void play(int index);

private:
  void playQueued();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<int> queue_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};
