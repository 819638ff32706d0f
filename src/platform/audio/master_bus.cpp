#include "platform/audio/master_bus.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/one_pole_filter.h"

namespace polyx {

namespace {

/// Peaks above this share of the loudest sample are rounded off; the body of the sound is untouched.
constexpr float kLimiterKnee = 0.7f;

void applyEcho(const SoundRecipe& recipe, MixBuffer& mix) {
    const auto channels = static_cast<std::size_t>(mix.channels);
    const std::size_t step = static_cast<std::size_t>(std::llround(recipe.echoSeconds * kAudioSampleRate)) * channels;
    const std::size_t n = mix.samples.size();
    if (step == 0 || step >= n || recipe.echoMix <= 0.0) return;
    const std::vector<float>& dry = mix.samples;
    // Echoes only: wet[i] = feedback × (dry + wet)[i - delay], each echo `feedback` softer.
    std::vector<float> wet(n, 0.0f);
    const float feedback = static_cast<float>(recipe.echoFeedback);
    // A loop's last echoes ring on into its start; a second pass lets them arrive there.
    const int passes = mix.wrap ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = mix.wrap ? 0 : step; i < n; ++i) {
            std::size_t from = i >= step ? i - step : i + n - step;
            // Stereo echoes cross sides, a gentle ping-pong that widens the tune.
            if (channels == 2) from ^= 1u;
            wet[i] = feedback * (dry[from] + wet[from]);
        }
    }
    const float level = static_cast<float>(recipe.echoMix);
    for (std::size_t i = 0; i < n; ++i) mix.samples[i] += level * wet[i];
}

void blockDc(MixBuffer& mix) {
    const auto channels = static_cast<std::size_t>(mix.channels);
    // A loop first runs the filter over its last stretch, so that its start sees the state its
    // end leaves behind (12 time constants of the 10 Hz filter are far more than enough).
    const std::size_t warmUp = mix.wrap ? std::min<std::size_t>(mix.frames, kAudioSampleRate / 5) : 0;
    for (std::size_t c = 0; c < channels; ++c) {
        OnePoleFilter filter(OnePoleFilter::Kind::HighPass, 1);
        filter.setCutoff(10.0);
        if (warmUp > 0) {
            std::vector<float> tail(warmUp);
            for (std::size_t i = 0; i < warmUp; ++i) tail[i] = mix.samples[(mix.frames - warmUp + i) * channels + c];
            filter.process(tail.data(), warmUp);
        }
        filter.processStrided(mix.samples.data() + c, mix.frames, channels);
    }
}

void fadeOutEnd(MixBuffer& mix) {
    const std::size_t fade = std::min<std::size_t>(mix.frames, kAudioSampleRate * 5 / 1000);
    for (std::size_t k = 0; k < fade; ++k) {
        const std::size_t frame = mix.frames - 1 - k;
        const float g = static_cast<float>(k) / static_cast<float>(fade);
        for (int c = 0; c < mix.channels; ++c) mix.samples[frame * static_cast<std::size_t>(mix.channels) + c] *= g;
    }
}

void limitToPeak(double peakDb, MixBuffer& mix) {
    float peak = 0.0f;
    for (const float s : mix.samples) peak = std::max(peak, std::abs(s));
    if (peak <= 0.0f) return;
    const float ceiling = static_cast<float>(std::pow(10.0, peakDb / 20.0));
    const float scale = ceiling / softLimit(1.0f, kLimiterKnee);
    for (float& s : mix.samples) s = scale * softLimit(s / peak, kLimiterKnee);
}

} // namespace

float softLimit(float x, float knee) {
    const float a = std::abs(x);
    if (a <= knee) return x;
    const float room = 1.0f - knee;
    const float shaped = knee + room * std::tanh((a - knee) / room);
    return x < 0.0f ? -shaped : shaped;
}

void finishMix(const SoundRecipe& recipe, MixBuffer& mix) {
    if (recipe.echoSeconds > 0.0) applyEcho(recipe, mix);
    blockDc(mix);
    if (!mix.wrap) fadeOutEnd(mix);
    limitToPeak(recipe.peakDb, mix);
}

} // namespace polyx
