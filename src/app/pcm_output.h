#pragma once
// Plays a wave on the system's default sound output, blocking the calling
// thread until it has been handed to the device or stop is raised.
#include "app/wave_data.h"

#include <atomic>

// False when no output could be opened for it: the caller beeps instead.
bool PCM_Play(const TWave &wave, const std::atomic<bool> &stop);
