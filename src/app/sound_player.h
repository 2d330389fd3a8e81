#pragma once
// Plays the signal sounds carried as resources on a thread of their own, so
// the window never waits for a sound. A new sound cuts the one playing short,
// as the system's own asynchronous sounds do; without an audio output, or for
// an index that names no sound, the system beep stands in.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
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
  std::optional<int> next_;
  bool closing_ = false;
  std::atomic<bool> interrupt_{false}; // closing, or a newer sound waits
  std::thread worker_;
};
