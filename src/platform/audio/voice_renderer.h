#pragma once

#include <cstddef>
#include <vector>

#include "platform/audio/sound_recipe.h"

namespace polyx {

/// The interleaved float buffer a clip is mixed in.
struct MixBuffer {
    std::vector<float>& samples; ///< frames × channels values
    int channels;                ///< 1 or 2
    std::size_t frames;          ///< > 0
    bool wrap;                   ///< true for a looping clip: sound past the end continues at the start
};

/// Adds one voice to the mix: oscillator, pitch sweep and vibrato, high-pass then low-pass
/// (cutoffs swept over the gate), envelope, gain and constant-power pan.
void renderVoice(const VoiceRecipe& voice, MixBuffer& mix);

} // namespace polyx
