#pragma once

#include <cstddef>

namespace polyx {

/// The master bus's peak limiter: whatever the sources add up to, no output sample goes past
/// the ceiling. One gain for all channels, so the mix keeps its balance and its stereo image:
/// the gain drops at once to what the loudest sample of a frame needs and recovers smoothly
/// (the release) once the mix is quieter again. A mix that stays below the ceiling passes
/// untouched. Runs on the audio thread; not shared.
class BusLimiter {
public:
    /// `ceilingDb` is the highest output level in dBFS; `releaseSeconds` how fast the gain comes
    /// back to 1 (time constant).
    explicit BusLimiter(double ceilingDb = -1.0, double releaseSeconds = 0.15, int sampleRate = 44100);

    /// Limits `frames` interleaved frames of `channels` samples in place.
    void process(float* samples, std::size_t frames, int channels);

    /// The highest allowed sample magnitude (linear).
    float ceiling() const { return ceiling_; }
    /// The gain applied to the last frame, 0..1.
    float gain() const { return gain_; }

private:
    float ceiling_;
    float release_;     ///< share of the way back to the wanted gain, per frame
    float gain_ = 1.0f;
};

} // namespace polyx
