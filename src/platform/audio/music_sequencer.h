#pragma once

#include <vector>

#include "platform/audio/sound_recipe.h"

namespace polyx {

/// Turns an arrangement's tracks into timed voices: each note of each event becomes one voice
/// with the track's instrument, placed at its beat and held for the track's gate fraction.
std::vector<VoiceRecipe> sequenceMusic(const MusicArrangement& music);

} // namespace polyx
