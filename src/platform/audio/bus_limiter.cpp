#include "platform/audio/bus_limiter.h"

#include <algorithm>
#include <cmath>

namespace polyx {

BusLimiter::BusLimiter(double ceilingDb, double releaseSeconds, int sampleRate)
    : ceiling_(static_cast<float>(std::pow(10.0, ceilingDb / 20.0))),
      release_(static_cast<float>(1.0 - std::exp(-1.0 / (std::max(releaseSeconds, 1e-4) * sampleRate)))) {}

void BusLimiter::process(float* samples, std::size_t frames, int channels) {
    const auto n = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * n;
        float peak = 0.0f;
        for (std::size_t c = 0; c < n; ++c) peak = std::max(peak, std::abs(frame[c]));
        const float wanted = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        // Down at once, so that no sample gets past the ceiling; back up gently, so the gain does
        // not flutter with the waveform.
        gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release_;
        for (std::size_t c = 0; c < n; ++c) frame[c] = std::clamp(frame[c] * gain_, -ceiling_, ceiling_);
    }
}

} // namespace polyx
