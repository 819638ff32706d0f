/*
 * Turns recipes into finished clips. render sizes a silent buffer from describe, adds the free
 * voices and then the sequenced music notes to it, and passes the sum to finishMix. renderAll runs
 * render as separate jobs and keeps the results in recipe order.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/audio/master_bus.h"
#include "platform/host/host.h"
#include "platform/audio/music_sequencer.h"
#include "platform/audio/voice_renderer.h"

namespace polyx {

AudioClip Synth::describe(const SoundRecipe& recipe) {
    AudioClip clip;
    clip.name = recipe.name;
    clip.channels = recipe.channels;
    // Rounds to the nearest frame, so 0.1 s at 44100 Hz gives 4410 frames.
    clip.frames = static_cast<std::size_t>(std::llround(recipe.duration * kAudioSampleRate));
    clip.loop = recipe.loop;
    return clip;
}

AudioClip Synth::render(const SoundRecipe& recipe) const {
    AudioClip clip = describe(recipe);
    // Must come before MixBuffer, which refers to this vector, and must fill it with zeros,
    // because voices are added to what is there.
    clip.samples.assign(clip.frames * static_cast<std::size_t>(clip.channels), 0.0f);
    MixBuffer mix{clip.samples, clip.channels, clip.frames, clip.loop};
    for (const VoiceRecipe& voice : recipe.voices) renderVoice(voice, mix);
    if (recipe.music) {
        for (const VoiceRecipe& voice : sequenceMusic(*recipe.music)) renderVoice(voice, mix);
    }
    finishMix(recipe, mix);
    return clip;
}

std::vector<AudioClip> Synth::renderAll(const std::vector<SoundRecipe>& recipes, unsigned threads) const {
    std::vector<AudioClip> clips(recipes.size());
    // Longest first, so a long tune does not start last and keep everyone waiting.
    std::vector<std::size_t> order(recipes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Cost is estimated as seconds times channels: 10 s of stereo (20) goes before 15 s of
        // mono (15).
        return recipes[a].duration * recipes[a].channels > recipes[b].duration * recipes[b].channels;
    });
    // Jobs are taken in that order as threads come free.
    host::RunJobs(order.size(), threads, [&](std::size_t k) { clips[order[k]] = render(recipes[order[k]]); });
    return clips;
}

} // namespace polyx
