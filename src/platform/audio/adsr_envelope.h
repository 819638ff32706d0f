#pragma once

#include "platform/audio/sound_recipe.h"

namespace polyx {

/// The amplitude of a note over time: linear attack, eased decay to the sustain level while the
/// gate is held, eased release to silence after it closes. A gate shorter than the attack
/// releases from wherever the attack got to, so short notes never jump.
class AdsrEnvelope {
public:
    /// `gateSeconds` (> 0) is how long the note is held.
    AdsrEnvelope(const Envelope& shape, double gateSeconds);

    /// Level 0..1 at `t` seconds after the note's start; 0 before 0 and after the release.
    /// Inline: it runs for every sample of every voice.
    double level(double t) const {
        if (t < 0.0) return 0.0;
        if (t < gate_) return held(t);
        const double intoRelease = t - gate_;
        if (intoRelease >= shape_.release) return 0.0;
        const double left = 1.0 - intoRelease / shape_.release;
        return releaseFrom_ * left * left;
    }

    /// Gate plus release: the time after which the note is silent.
    double totalSeconds() const { return gate_ + shape_.release; }

private:
    double held(double t) const {
        if (t < shape_.attack) return t / shape_.attack;
        const double intoDecay = t - shape_.attack;
        if (intoDecay < shape_.decay) {
            const double left = 1.0 - intoDecay / shape_.decay;
            return shape_.sustain + (1.0 - shape_.sustain) * left * left;
        }
        return shape_.sustain;
    }

    Envelope shape_;      ///< validated times >= 0 and sustain 0..1
    double gate_;         ///< seconds the note is held, > 0
    double releaseFrom_;  ///< level at the moment the gate closes
};

} // namespace polyx
