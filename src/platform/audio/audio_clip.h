#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace polyx {

/// The sample rate of every clip of the game.
inline constexpr int kAudioSampleRate = 44100;

/// A finished clip: interleaved float PCM at 44100 Hz, or only its timing. A timing-only clip
/// (no samples) lets a headless run know when a one-shot ends without synthesising it.
struct AudioClip {
    std::string name;            ///< the recipe's name
    int channels = 1;            ///< 1 or 2
    std::size_t frames = 0;      ///< length in sample frames, > 0 for a real clip
    bool loop = false;           ///< made to repeat seamlessly
    std::vector<float> samples;  ///< empty (timing only) or frames × channels values in -1..1

    /// Length in seconds.
    double durationSeconds() const { return static_cast<double>(frames) / kAudioSampleRate; }

    /// True when the clip carries its samples, false when it is timing only.
    bool hasPcm() const { return !samples.empty(); }
};

/// Converts a clip with samples to interleaved signed 16-bit PCM with `outChannels` (1 or 2)
/// channels: mono is copied to both sides, stereo is averaged to mono. Values are rounded and
/// clamped, so an out-of-range float never wraps.
std::vector<std::int16_t> toInt16(const AudioClip& clip, int outChannels);

/// Level figures of a clip's samples, for checks and for the start-up log.
struct ClipLevels {
    double peak = 0.0;       ///< largest absolute sample value
    double rms = 0.0;        ///< root mean square over all samples
    double dcOffset = 0.0;   ///< largest absolute per-channel mean
    bool finite = true;      ///< false when any sample is NaN or infinite
};

/// Measures a clip's samples; all zero for a timing-only clip.
ClipLevels measureLevels(const AudioClip& clip);

/// Converts a linear amplitude to dBFS; -inf for 0.
double amplitudeToDb(double amplitude);

} // namespace polyx
