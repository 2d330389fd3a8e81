#pragma once
// Plays a wave on the system's default sound output, returning when it has
// been heard or stop is raised; a device that stops taking data holds the
// caller no longer than the wave would have lasted plus a short grace.
#include "app/wave_data.h"

#include <atomic>

// False when no output could be opened for it (no sound library, no
// device): the caller beeps instead.
bool PCM_Play(const TWave &wave, const std::atomic<bool> &stop);
