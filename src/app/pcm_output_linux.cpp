#include "app/pcm_output.h"

#include "app/alsa_library_linux.h"

#include <chrono>
#include <memory>

namespace {
constexpr unsigned latencyUs = 100000;
constexpr int waitSliceMs = 20;
constexpr auto graceAfterWave = std::chrono::milliseconds(500);

// The library prints its own complaints (no card, no configuration) on
// stderr; a failed open already ends in the beep.
void quietErrors(const char *, int, const char *, int, const char *, ...) {}

struct TPcmClose {
  const TAlsa *alsa;
  void operator()(snd_pcm_t *pcm) const { alsa->snd_pcm_close(pcm); }
};
using TPcm = std::unique_ptr<snd_pcm_t, TPcmClose>;

// Non-blocking throughout: a busy device fails at once, and every wait on
// the device is a short one that looks at stop and the deadline.
TPcm openDefault(const TAlsa &alsa, const TWave &wave) {
  static const int silenced = alsa.snd_lib_error_set_handler(quietErrors);
  (void)silenced;
  snd_pcm_t *raw = nullptr;
  if (alsa.snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
    return TPcm(nullptr, {&alsa});
  TPcm pcm(raw, {&alsa});
  if (alsa.snd_pcm_set_params(raw, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                              unsigned(wave.channels), unsigned(wave.rate), 1, latencyUs) < 0)
    return TPcm(nullptr, {&alsa});
  return pcm;
}

// Until everything written has been played out, stop is raised or the
// deadline passes.
void awaitPlayedOut(const TAlsa &alsa, snd_pcm_t *pcm, const std::atomic<bool> &stop,
                    std::chrono::steady_clock::time_point deadline) {
  snd_pcm_sframes_t delay = 0;
  while (!stop && std::chrono::steady_clock::now() < deadline && alsa.snd_pcm_delay(pcm, &delay) == 0 &&
         delay > 0)
    alsa.snd_pcm_wait(pcm, waitSliceMs);
}
} // namespace

bool PCM_Play(const TWave &wave, const std::atomic<bool> &stop) {
  QString why;
  const TAlsa *alsa = PCM_Alsa(why);
  if (alsa == nullptr)
    return false;
  TPcm pcm = openDefault(*alsa, wave);
  if (!pcm)
    return false;
  const auto *frames = reinterpret_cast<const int16_t *>(wave.samples.constData());
  const auto total = snd_pcm_uframes_t(wave.samples.size() / (2 * wave.channels));
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(1000 * int64_t(total) / wave.rate) + graceAfterWave;
  for (snd_pcm_uframes_t done = 0; done < total && !stop && std::chrono::steady_clock::now() < deadline;) {
    const snd_pcm_sframes_t written =
        alsa->snd_pcm_writei(pcm.get(), frames + done * snd_pcm_uframes_t(wave.channels), total - done);
    if (written >= 0)
      done += snd_pcm_uframes_t(written);
    else if (written == -EAGAIN)
      alsa->snd_pcm_wait(pcm.get(), waitSliceMs);
    else if (alsa->snd_pcm_recover(pcm.get(), int(written), 1) < 0)
      return true; // it was heard up to here; the device is gone
  }
  awaitPlayedOut(*alsa, pcm.get(), stop, deadline);
  alsa->snd_pcm_drop(pcm.get());
  return true;
}
