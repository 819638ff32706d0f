#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/audio/sound_recipe.h"

namespace polyx {

/// One tone generator. Square and saw are band-limited with polynomial steps so that high
/// notes do not alias into harsh whistles; every shape is free of DC so envelopes never thump.
class Oscillator {
public:
    /// `duty` is used by square waves only; `seed` (non-zero) starts the noise generator, so a
    /// recipe always renders to the same samples.
    Oscillator(Waveform wave, double duty, std::uint32_t seed)
        : wave_(wave), duty_(duty), noiseState_(seed == 0 ? 1u : seed) {}

    /// Returns the next sample in -1..1 and advances the phase by `cycles` (frequency divided
    /// by the sample rate, 0 <= cycles < 0.5). Inline: it runs for every sample of every voice.
    float next(double cycles) {
        const double t = phase_;
        double out = 0.0;
        switch (wave_) {
        case Waveform::Sine:
            out = std::sin(2.0 * std::numbers::pi * t);
            break;
        case Waveform::Triangle:
            out = 1.0 - 4.0 * std::abs(t - 0.5);
            break;
        case Waveform::Saw:
            out = 2.0 * t - 1.0 - polyBlep(t, cycles);
            break;
        case Waveform::Square: {
            double fall = t + 1.0 - duty_;
            if (fall >= 1.0) fall -= 1.0;
            out = (t < duty_ ? 1.0 : -1.0) + polyBlep(t, cycles) - polyBlep(fall, cycles);
            out -= 2.0 * duty_ - 1.0; // the mean of a pulse wave
            break;
        }
        case Waveform::Noise:
            return noise();
        }
        phase_ += cycles;
        if (phase_ >= 1.0) phase_ -= std::floor(phase_);
        return static_cast<float>(out);
    }

private:
    /// Polynomial band-limited step: the correction that rounds off a jump at phase 0 when the
    /// phase advances by `dt` per sample.
    static double polyBlep(double t, double dt) {
        if (t < dt) {
            const double x = t / dt;
            return x + x - x * x - 1.0;
        }
        if (t > 1.0 - dt) {
            const double x = (t - 1.0) / dt;
            return x * x + x + x + 1.0;
        }
        return 0.0;
    }

    /// White noise from a xorshift generator, uniform in -1..1.
    float noise() {
        std::uint32_t x = noiseState_;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        noiseState_ = x;
        return static_cast<float>(static_cast<double>(x) / 2147483648.0 - 1.0);
    }

    Waveform wave_;            ///< the shape, fixed for the oscillator's life
    double duty_;              ///< high fraction of a square period, 0.05..0.95
    double phase_ = 0.0;       ///< position in the current period, 0 <= phase_ < 1
    std::uint32_t noiseState_; ///< xorshift state, never 0
};

} // namespace polyx
