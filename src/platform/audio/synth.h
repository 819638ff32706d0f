#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_recipe.h"

namespace polyx {

/// The game's synthesiser: renders a sound recipe to a finished clip. Every voice is mixed into
/// the clip (tails of a looping clip wrap round to its start), then an optional echo, a DC
/// block, a short fade at the end of one-shots and a soft limiter that brings the peak exactly
/// to the recipe's level, so no clip ever clips. Stateless and deterministic: the same recipe
/// always gives the same samples; safe to use from several threads at once.
class Synth {
public:
    /// Renders all of `recipe`: `round(duration × 44100)` frames of `channels` channels.
    AudioClip render(const SoundRecipe& recipe) const;

    /// The clip's name, layout and length without its samples, for a run that has no sound.
    static AudioClip describe(const SoundRecipe& recipe);

    /// Renders many recipes on up to `threads` worker threads (0 = one per core), longest
    /// first. The result is in the order of `recipes`.
    std::vector<AudioClip> renderAll(const std::vector<SoundRecipe>& recipes, unsigned threads = 0) const;
};

} // namespace polyx
