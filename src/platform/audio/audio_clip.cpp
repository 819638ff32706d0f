#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace polyx {

namespace {

std::int16_t toSample(float x) {
    const float scaled = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    // Rounds to nearest, ties to even, as std::lrint does, but inline: adding and taking away
    // 1.5 * 2^23 leaves no fraction bits for |scaled| <= 32767. A NaN plays as silence.
    constexpr float kRound = 12582912.0f;
    const float rounded = (scaled + kRound) - kRound;
    return rounded == rounded ? static_cast<std::int16_t>(rounded) : std::int16_t{0};
}

} // namespace

std::vector<std::int16_t> toInt16(const AudioClip& clip, int outChannels) {
    std::vector<std::int16_t> out;
    if (!clip.hasPcm() || (outChannels != 1 && outChannels != 2)) return out;
    // One plain loop per layout: a start converts a minute of sound, sample by sample.
    out.resize(clip.frames * static_cast<std::size_t>(outChannels));
    const float* in = clip.samples.data();
    std::int16_t* o = out.data();
    if (clip.channels == outChannels) {
        for (std::size_t i = 0; i < out.size(); ++i) o[i] = toSample(in[i]);
    } else if (clip.channels == 1) {
        for (std::size_t i = 0; i < clip.frames; ++i) o[2 * i] = o[2 * i + 1] = toSample(in[i]);
    } else {
        for (std::size_t i = 0; i < clip.frames; ++i) o[i] = toSample(0.5f * (in[2 * i] + in[2 * i + 1]));
    }
    return out;
}

ClipLevels measureLevels(const AudioClip& clip) {
    ClipLevels levels;
    if (!clip.hasPcm()) return levels;
    double sumSquares = 0.0;
    double sums[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const double x = clip.samples[i];
        if (!std::isfinite(x)) {
            levels.finite = false;
            continue;
        }
        levels.peak = std::max(levels.peak, std::abs(x));
        sumSquares += x * x;
        sums[i % static_cast<std::size_t>(clip.channels)] += x;
    }
    levels.rms = std::sqrt(sumSquares / static_cast<double>(clip.samples.size()));
    for (int c = 0; c < clip.channels; ++c)
        levels.dcOffset = std::max(levels.dcOffset, std::abs(sums[c] / static_cast<double>(clip.frames)));
    return levels;
}

double amplitudeToDb(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -INFINITY;
}

} // namespace polyx
