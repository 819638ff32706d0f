/*
 * Works out once, at construction, the level from which the release falls.
 */
#include "platform/audio/adsr_envelope.h"

namespace polyx {

AdsrEnvelope::AdsrEnvelope(const Envelope& shape, double gateSeconds)
    : shape_(shape), gate_(gateSeconds), releaseFrom_(0.0) {
    releaseFrom_ = held(gateSeconds);
}

} // namespace polyx
