#pragma once

#include "platform/audio/sound_recipe.h"
#include "platform/audio/voice_renderer.h"

namespace polyx {

/// Finishes a mixed clip in place: the recipe's echo, a 10 Hz DC block, a 5 ms fade at the end
/// of a one-shot (so a cut tail never clicks) and the soft limiter. Afterwards the largest
/// sample is exactly the recipe's peak level; a silent mix stays silent.
void finishMix(const SoundRecipe& recipe, MixBuffer& mix);

/// The limiter's curve: the identity up to `knee` (0..1), above it a tanh shoulder that never
/// reaches past 1.
float softLimit(float x, float knee);

} // namespace polyx
