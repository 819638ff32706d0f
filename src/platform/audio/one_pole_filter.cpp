/*
 * Runs samples through one to four smoothing stages in series, each stage passing over the whole
 * block before the next one starts.
 */
#include "platform/audio/one_pole_filter.h"

#include <algorithm>
#include <numbers>

#include "platform/audio/audio_clip.h"

namespace polyx {

OnePoleFilter::OnePoleFilter(Kind kind, int poles) : kind_(kind), poles_(std::clamp(poles, 1, 4)) {}

void OnePoleFilter::setCutoff(double hz) {
    const double limited = std::clamp(hz, 1.0, 0.45 * kAudioSampleRate);
    // Dividing by 1 + w keeps the factor below 1: at the upper limit w is about 2.83, giving about
    // 0.74.
    const double w = 2.0 * std::numbers::pi * limited / kAudioSampleRate;
    coefficient_ = static_cast<float>(w / (1.0 + w));
}

void OnePoleFilter::process(float* samples, std::size_t count) { processStrided(samples, count, 1); }

void OnePoleFilter::processStrided(float* samples, std::size_t count, std::size_t stride) {
    const float c = coefficient_;
    const bool low = kind_ == Kind::LowPass;
    for (int stage = 0; stage < poles_; ++stage) {
        float s = state_[static_cast<std::size_t>(stage)];
        float* x = samples;
        for (std::size_t i = 0; i < count; ++i, x += stride) {
            s += c * (*x - s);
            *x = low ? s : *x - s;
        }
        // Stored so that the next block continues without a jump.
        state_[static_cast<std::size_t>(stage)] = s;
    }
}

} // namespace polyx
