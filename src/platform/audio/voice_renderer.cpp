/*
 * Renders one note and adds it to a shared mix. The note is made in short blocks, each passing
 * through oscillator, high-pass, low-pass and envelope before it is panned into the buffer.
 * Oscillator, filters and running frequency live outside the block loop, so their state carries
 * over from block to block. A looping mix takes the tail back to its start, while a one-shot cuts
 * it off.
 */
#include "platform/audio/voice_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/audio/adsr_envelope.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/one_pole_filter.h"
#include "platform/audio/oscillator.h"

namespace polyx {

namespace {

/// A voice is made in blocks of this many samples; filter cutoffs and vibrato are recomputed
/// once per block (1.5 ms, far below hearing).
constexpr std::size_t kBlock = 64;

// Halfway from 400 to 1600, the exponential curve gives 800 and the linear one 1000. The
// exponential form divides by `from`, so a sweep that moves must not start at zero.
double sweepValue(SweepCurve curve, double from, double to, double progress) {
    if (from == to) return from;
    if (curve == SweepCurve::Linear) return from + (to - from) * progress;
    return from * std::pow(to / from, progress);
}

} // namespace

void renderVoice(const VoiceRecipe& voice, MixBuffer& mix) {
    constexpr double sr = kAudioSampleRate;
    constexpr double secondsPerSample = 1.0 / sr;
    const AdsrEnvelope envelope(voice.envelope, voice.length);
    const auto count = static_cast<std::size_t>(std::ceil(envelope.totalSeconds() * sr));
    const auto first = static_cast<std::size_t>(std::llround(voice.start * sr));
    const double gateFrames = voice.length * sr;
    // A one-shot voice starting past the end would add nothing; a looping clip folds the start
    // back in below.
    if (!mix.wrap && first >= mix.frames) return;

    Oscillator osc(voice.wave, voice.duty, voice.seed);
    std::optional<OnePoleFilter> lowpass;
    std::optional<OnePoleFilter> highpass;
    if (voice.lowpassHz > 0.0) lowpass.emplace(OnePoleFilter::Kind::LowPass, voice.filterPoles);
    if (voice.highpassHz > 0.0) highpass.emplace(OnePoleFilter::Kind::HighPass, voice.filterPoles);

    // Constant-power pan: the centre is 3 dB down on each side, so panning never changes loudness.
    const double angle = (voice.pan + 1.0) * std::numbers::pi / 4.0;
    // Mono takes the full gain and ignores pan. In stereo, pan -1 gives an angle of 0, so all the
    // sound goes left.
    const float left = static_cast<float>(voice.gain * (mix.channels == 2 ? std::cos(angle) : 1.0));
    const float right = static_cast<float>(voice.gain * std::sin(angle));

    // Change per sample: a factor for exponential sweeps, an increment for linear ones. From 440
    // to 880 Hz over 4410 gate frames, the factor is 2^(1/4410), which doubles the pitch by the
    // gate's end.
    const double sweepStep = voice.sweep == SweepCurve::Exponential
                                 ? std::pow(voice.frequencyEnd / voice.frequency, 1.0 / gateFrames)
                                 : (voice.frequencyEnd - voice.frequency) / gateFrames;
    double frequency = voice.frequency;
    std::array<float, kBlock> block{};

    for (std::size_t begin = 0; begin < count; begin += kBlock) {
        const std::size_t n = std::min(kBlock, count - begin);
        // Held at 1 once the gate closes, so the filters keep their end cutoffs through the
        // release.
        const double progress = std::min(static_cast<double>(begin) / gateFrames, 1.0);
        double vibrato = 1.0;
        if (voice.vibratoHz > 0.0) {
            const double wobble = std::sin(2.0 * std::numbers::pi * voice.vibratoHz * begin * secondsPerSample);
            // 1200 cents make an octave, so a depth of 50 cents peaks at about 1.029 times the
            // pitch.
            vibrato = std::exp2(voice.vibratoCents / 1200.0 * wobble);
        }
        for (std::size_t j = 0; j < n; ++j) {
            // The pitch moves only while the gate is open; the release keeps the last value.
            if (static_cast<double>(begin + j) < gateFrames) {
                frequency = voice.sweep == SweepCurve::Exponential ? frequency * sweepStep : frequency + sweepStep;
                frequency = std::max(frequency, 1.0);
            }
            // The step is in cycles per sample, capped just under the half-cycle limit, about
            // 21609 Hz at 44100. Vibrato scales only this argument, so it does not build up in
            // `frequency`.
            block[j] = osc.next(std::min(frequency * vibrato * secondsPerSample, 0.49));
        }
        if (highpass) {
            highpass->setCutoff(sweepValue(voice.sweep, voice.highpassHz, voice.highpassEndHz, progress));
            highpass->process(block.data(), n);
        }
        if (lowpass) {
            lowpass->setCutoff(sweepValue(voice.sweep, voice.lowpassHz, voice.lowpassEndHz, progress));
            lowpass->process(block.data(), n);
        }
        for (std::size_t j = 0; j < n; ++j)
            block[j] *= static_cast<float>(envelope.level(static_cast<double>(begin + j) * secondsPerSample));

        for (std::size_t j = 0; j < n; ++j) {
            std::size_t at = first + begin + j;
            if (at >= mix.frames) {
                // Later samples lie even further past the end, so the whole voice is finished.
                if (!mix.wrap) return;
                // A remainder rather than one subtraction, because a tail may run round a short
                // loop more than once. With 1000 frames, position 2010 lands on 10.
                at %= mix.frames;
            }
            if (mix.channels == 1) {
                mix.samples[at] += block[j] * left;
            } else {
                mix.samples[2 * at] += block[j] * left;
                mix.samples[2 * at + 1] += block[j] * right;
            }
        }
    }
}

} // namespace polyx
