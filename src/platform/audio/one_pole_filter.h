#pragma once

#include <array>
#include <cstddef>

namespace polyx {

/// A gentle low- or high-pass: up to four one-pole stages in a row, 6 dB per octave each. The
/// cutoff may change between samples (for sweeps) without clicks.
class OnePoleFilter {
public:
    enum class Kind { LowPass, HighPass };

    /// `poles` is 1..4.
    OnePoleFilter(Kind kind, int poles);

    /// Sets the cutoff in Hz (clamped to 1 Hz .. 0.45 of the sample rate).
    void setCutoff(double hz);

    /// Filters `count` samples in place, stage by stage, with the state held in a register
    /// (a per-sample call would keep reloading it from memory).
    void process(float* samples, std::size_t count);

    /// Filters every `stride`-th sample of `samples`, `count` of them, in place: one channel of
    /// an interleaved buffer.
    void processStrided(float* samples, std::size_t count, std::size_t stride);

private:
    Kind kind_;                   ///< fixed for the filter's life
    int poles_;                   ///< stages in use, 1..4
    float coefficient_ = 1.0f;    ///< smoothing factor of each stage, 0 < c <= 1
    std::array<float, 4> state_{}; ///< low-pass memory of each stage
};

} // namespace polyx
