#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace polyx {

namespace {

std::int16_t toSample(float x) {
    const float scaled = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lrint(scaled));
}

} // namespace

std::vector<std::int16_t> toInt16(const AudioClip& clip, int outChannels) {
    std::vector<std::int16_t> out;
    if (!clip.hasPcm() || (outChannels != 1 && outChannels != 2)) return out;
    out.reserve(clip.frames * static_cast<std::size_t>(outChannels));
    for (std::size_t i = 0; i < clip.frames; ++i) {
        if (clip.channels == outChannels) {
            for (int c = 0; c < outChannels; ++c) out.push_back(toSample(clip.samples[i * outChannels + c]));
        } else if (clip.channels == 1) {
            const std::int16_t s = toSample(clip.samples[i]);
            out.push_back(s);
            out.push_back(s);
        } else {
            out.push_back(toSample(0.5f * (clip.samples[2 * i] + clip.samples[2 * i + 1])));
        }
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
