#pragma once
// Plays the signal sounds carried as resources; without an audio output,
// or for an index that names no sound, the system beep stands in.
#include <QObject>
#include <QString>
#include <array>

class QSoundEffect;

// ":/sounds/<name>.wav", empty for an index that names no sound.
QString SND_ResourcePath(int index);

class TSoundPlayer : public QObject {
  Q_OBJECT
public:
  explicit TSoundPlayer(QObject *parent);
  void play(int index);

private:
  std::array<QSoundEffect *, 63> effects_{};
};
