#include "app/sound_player.h"

#include "foundation/job.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

// The generated resource list lives in this static library; it registers
// only when asked for by name.
static void initSoundResources() { Q_INIT_RESOURCE(sounds); }

QString SND_ResourcePath(int index) {
  const QString name = SND_Name(index);
  return name.isEmpty() ? QString() : QStringLiteral(":/sounds/%1.wav").arg(name);
}

TSoundPlayer::TSoundPlayer(QObject *parent) : QObject(parent) { initSoundResources(); }

void TSoundPlayer::play(int index) {
  const QString path = SND_ResourcePath(index);
  if (path.isEmpty() || QMediaDevices::audioOutputs().isEmpty()) {
    QApplication::beep();
    return;
  }
  QSoundEffect *&effect = effects_[size_t(index)];
  if (effect == nullptr) {
    effect = new QSoundEffect(this);
    effect->setSource(QUrl(QStringLiteral("qrc") + path));
  }
  effect->play();
}
