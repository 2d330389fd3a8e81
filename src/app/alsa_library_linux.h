#pragma once
// ALSA's library loaded at the first sound rather than with the program, so
// a start pays nothing for sound. Only the copy in the system library folder
// the tool was built against is loaded, through the trusted loader.
#include <QString>
#include <alsa/asoundlib.h>

#define ALSA_FUNCTIONS(X)                                                                                    \
  X(snd_lib_error_set_handler)                                                                               \
  X(snd_pcm_open)                                                                                            \
  X(snd_pcm_set_params)                                                                                      \
  X(snd_pcm_close)                                                                                           \
  X(snd_pcm_writei)                                                                                          \
  X(snd_pcm_wait)                                                                                            \
  X(snd_pcm_recover)                                                                                         \
  X(snd_pcm_delay)                                                                                           \
  X(snd_pcm_drop)

// The library's functions under their own names, typed from its header.
struct TAlsa {
#define ALSA_POINTER(name) decltype(&::name) name = nullptr;
  ALSA_FUNCTIONS(ALSA_POINTER)
#undef ALSA_POINTER
};

// Loaded at the first call (from any thread) and kept for the process. Null
// with why set when the library is missing, refused or lacks a function.
const TAlsa *PCM_Alsa(QString &why);
