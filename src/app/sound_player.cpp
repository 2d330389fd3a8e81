#include "app/sound_player.h"

#include "app/pcm_output.h"
#include "app/wave_data.h"
#include "foundation/job.h"

#include <QApplication>
#include <QFile>

// The generated resource list lives in this static library; it registers
// only when asked for by name.
static void initSoundResources() { Q_INIT_RESOURCE(sounds); }

QString SND_ResourcePath(int index) {
  const QString name = SND_Name(index);
  return name.isEmpty() ? QString() : QStringLiteral(":/sounds/%1.wav").arg(name);
}

TSoundPlayer::TSoundPlayer(QObject *parent) : QObject(parent) { initSoundResources(); }

TSoundPlayer::~TSoundPlayer() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    interrupt_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable())
    worker_.join();
}

void TSoundPlayer::play(int index) {
  if (SND_ResourcePath(index).isEmpty()) {
    QApplication::beep();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    next_ = index;
    interrupt_ = true;
  }
  // Started at the first sound, not with the window.
  if (!worker_.joinable())
    worker_ = std::thread(&TSoundPlayer::playQueued, this);
  wake_.notify_one();
}

void TSoundPlayer::playQueued() {
  for (;;) {
    int index = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || next_.has_value(); });
      if (closing_)
        return;
      index = *next_;
      next_.reset();
      interrupt_ = false;
    }
    QFile file(SND_ResourcePath(index));
    const std::optional<TWave> wave =
        file.open(QIODevice::ReadOnly) ? SND_ReadWave(file.readAll()) : std::nullopt;
    if (!wave || !PCM_Play(*wave, interrupt_))
      QMetaObject::invokeMethod(
          this, [] { QApplication::beep(); }, Qt::QueuedConnection);
  }
}
