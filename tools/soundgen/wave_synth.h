#pragma once
// Renders a recipe into a complete WAVE file: 22050 Hz, mono, 16-bit PCM.
#include "sound_recipe.h"

#include <QByteArray>

inline constexpr int SGEN_SampleRate = 22050;

// seed makes each sound's noise its own and every build identical.
QByteArray SGEN_Wave(const TSoundRecipe &recipe, uint32_t seed);
