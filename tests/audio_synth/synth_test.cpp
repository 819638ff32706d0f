/*
 * Renders small recipes with Synth and measures the samples, then tests the parts beneath it:
 * envelope, oscillator, soft limiter, music sequencer and 16-bit conversion. Recipes are written
 * as JSON and pass through the real parser, so a fault there can show up here too. Pitch is judged
 * by counting zero crossings and loudness by RMS over a time window, which avoids fixing exact
 * sample values. Windows are placed away from attacks, releases and neighbouring voices, so
 * changing a recipe's times means moving its windows as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/adsr_envelope.h"
#include "platform/audio/master_bus.h"
#include "platform/audio/music_sequencer.h"
#include "platform/audio/oscillator.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/synth.h"

namespace polyx {
namespace {

// Despite its name it carries on after a failure: it records the parse error and returns an empty
// recipe, so the caller never dereferences a missing one.
SoundRecipe parseOrDie(const std::string& json) {
    std::string error;
    auto recipe = RecipeReader::parse(json, error);
    EXPECT_TRUE(recipe) << error;
    return recipe ? *recipe : SoundRecipe{};
}

/// Upward zero crossings of one channel between two times: a sine's frequency times the span.
int upwardCrossings(const AudioClip& clip, double from, double to, int channel = 0) {
    // Turns seconds into a frame index: 0.1 s × 44100 is frame 4410. The end is clamped to the
    // clip, so a window may run past it.
    const auto a = static_cast<std::size_t>(from * kAudioSampleRate);
    const auto b = std::min(clip.frames, static_cast<std::size_t>(to * kAudioSampleRate));
    int count = 0;
    // Starts one frame in because each step looks back at the frame before.
    for (std::size_t i = a + 1; i < b; ++i) {
        // Channels are interleaved, so frame i of a channel sits at i × channels + channel.
        const float prev = clip.samples[(i - 1) * clip.channels + channel];
        const float cur = clip.samples[i * clip.channels + channel];
        // Strict on one side only, so a sample of exactly zero counts once: -0.1, 0, 0.1 is one
        // crossing, because the step from 0 to 0.1 does not start below zero.
        if (prev < 0.0f && cur >= 0.0f) ++count;
    }
    return count;
}

// Root mean square of one channel over a time window. The window must hold at least one frame of
// the clip, since the sum is divided by the frame count.
double rmsBetween(const AudioClip& clip, double from, double to, int channel = 0) {
    const auto a = static_cast<std::size_t>(from * kAudioSampleRate);
    const auto b = std::min(clip.frames, static_cast<std::size_t>(to * kAudioSampleRate));
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        const double x = clip.samples[i * clip.channels + channel];
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(b - a));
}

TEST(Synth, SineVoiceSoundsAtItsPitchForTheClipsLength) {
    const AudioClip clip = Synth().render(parseOrDie(R"({ "name": "a", "duration": 1.0, "voices": [
        { "wave": "sine", "note": "A4", "length": 0.9, "envelope": { "release": 0.05 } } ] })"));
    EXPECT_EQ(clip.frames, 44100u);
    EXPECT_EQ(clip.channels, 1);
    // A 440 Hz tone makes 352 upward crossings in 0.8 s. The margin of 2 covers cycles cut at
    // either end of the window.
    EXPECT_NEAR(upwardCrossings(clip, 0.1, 0.9), 0.8 * 440, 2);
    // The gate closes at 0.9 s and the release takes 0.05 s, so the voice is over by 0.95 s and
    // the window begins just after.
    EXPECT_LT(rmsBetween(clip, 0.96, 1.0), 1e-4) << "silent after the release";
}

// Runs the same checks over four waveforms. The lopsided duty of 0.2 makes the square the hard
// case: a plain ±1 pulse would average 0.2 - 0.8 = -0.6, far over the limit on DC.
TEST(Synth, WaveformsHoldTheirPitchAndCarryNoDc) {
    for (const char* wave : {"sine", "triangle", "square", "saw"}) {
        SCOPED_TRACE(wave);
        const AudioClip clip = Synth().render(parseOrDie(std::string(R"({ "name": "w", "duration": 0.5, "voices": [
            { "wave": ")") + wave + R"(", "freq": 200, "duty": 0.2, "length": 0.5 } ] })"));
        // 200 Hz for 0.4 s is 80 cycles.
        EXPECT_NEAR(upwardCrossings(clip, 0.05, 0.45), 80, 2);
        const ClipLevels levels = measureLevels(clip);
        EXPECT_LT(levels.dcOffset, 0.01);
    }
}

TEST(Synth, PitchSweepsMoveTheRightWay) {
    const AudioClip clip = Synth().render(parseOrDie(R"({ "name": "s", "duration": 2.0, "voices": [
        { "wave": "sine", "freq": 200, "freq_end": 800, "length": 1.0 },
        { "wave": "sine", "freq": 800, "freq_end": 200, "sweep": "linear", "start": 1.0, "length": 0.95 } ] })"));
    // The window is centred on 0.1 s, a tenth of the sweep, where the pitch is about 230 Hz. Over
    // 0.2 s that gives about 46 crossings.
    const int early = upwardCrossings(clip, 0.0, 0.2);
    const int late = upwardCrossings(clip, 0.8, 1.0);
    EXPECT_NEAR(early, 0.2 * 200 * std::pow(4.0, 0.1), 3) << "exponential: a tenth of the way is 4^0.1 × 200 Hz";
    // Centred on nine tenths of the sweep: 200 × 4^0.9 is about 696 Hz, or 139 crossings. A linear
    // sweep would give about 148 here and 52 above, outside both margins.
    EXPECT_NEAR(late, 0.2 * 200 * std::pow(4.0, 0.9), 3);
    // The second voice falls from 800 to 200 Hz, so its early window must hold more cycles than
    // its late one. Only the direction is checked for the linear curve.
    EXPECT_GT(upwardCrossings(clip, 1.0, 1.2), upwardCrossings(clip, 1.7, 1.9));
}

TEST(Synth, FiltersCutWhatTheyShould) {
    // Same tone twice in one clip, filtered the second time; the clip's normalisation scales both alike.
    const AudioClip clip = Synth().render(parseOrDie(R"({ "name": "f", "duration": 2.0, "voices": [
        { "wave": "sine", "freq": 100, "length": 0.4 },
        { "wave": "sine", "freq": 100, "length": 0.4, "start": 0.5, "highpass": 2000, "poles": 4 },
        { "wave": "sine", "freq": 5000, "length": 0.4, "start": 1.0 },
        { "wave": "sine", "freq": 5000, "length": 0.4, "start": 1.5, "lowpass": 200, "poles": 4 } ] })"));
    // The 100 Hz tone lies far below the 2000 Hz high-pass. An ideal four-pole slope passes (100 /
    // 2000)^4, about 0.000006, well under the 0.001 allowed. Both windows begin 0.1 s into their
    // tone, past its onset.
    EXPECT_LT(rmsBetween(clip, 0.6, 0.9), 0.001 * rmsBetween(clip, 0.1, 0.4));
    EXPECT_LT(rmsBetween(clip, 1.6, 1.9), 0.001 * rmsBetween(clip, 1.1, 1.4));
}

// Pan -1 sends the voice to channel 0 alone. With a single channel the same pan must not make the
// voice disappear.
TEST(Synth, PanPlacesAVoiceAndMonoIgnoresIt) {
    const std::string voices = R"("voices": [{ "wave": "sine", "freq": 300, "length": 0.4, "pan": -1 }] })";
    const AudioClip stereo = Synth().render(parseOrDie(R"({ "name": "p", "duration": 0.5, "channels": 2, )" + voices));
    EXPECT_GT(rmsBetween(stereo, 0.1, 0.3, 0), 0.1);
    EXPECT_LT(rmsBetween(stereo, 0.1, 0.3, 1), 1e-6);
    const AudioClip mono = Synth().render(parseOrDie(R"({ "name": "p", "duration": 0.5, )" + voices));
    EXPECT_GT(rmsBetween(mono, 0.1, 0.3), 0.1);
}

// The voice runs from 0.8 to 1.2 s in a 1 s clip, so 0.2 s hang over the end. A loop adds them to
// its start, while a one-shot drops them. The zero release keeps the overhang exactly that long.
TEST(Synth, LoopingClipsWrapTheirTailsAndOneShotsCutThem) {
    const std::string body = R"("duration": 1.0, "voices": [
        { "wave": "sine", "freq": 500, "start": 0.8, "length": 0.4, "envelope": { "release": 0.0 } } ] })";
    const AudioClip loop = Synth().render(parseOrDie(R"({ "name": "l", "loop": true, )" + body));
    const AudioClip once = Synth().render(parseOrDie(R"({ "name": "l", )" + body));
    EXPECT_GT(rmsBetween(loop, 0.0, 0.15), 0.2);
    // The wrapped tail ends at 0.2 s and the voice starts at 0.8 s, so the middle of the loop must
    // be silent.
    EXPECT_LT(rmsBetween(loop, 0.3, 0.7), 1e-3);
    EXPECT_LT(rmsBetween(once, 0.0, 0.15), 1e-6);
    EXPECT_EQ(once.samples.back(), 0.0f) << "a cut tail fades out instead of clicking";
    EXPECT_NE(loop.samples.back(), 0.0f) << "a loop's end runs into its start";
}

TEST(Synth, EveryClipPeaksExactlyAtItsLevelHoweverLoudTheMix) {
    for (const double peakDb : {-1.0, -3.0, -12.0}) {
        // Ten full-scale squares on top of each other would clip many times over without the limiter.
        std::string voices;
        // Ten identical squares at gain 4 add up to about 40 times full scale, so a level taken
        // from the sum without scaling would be far off.
        for (int i = 0; i < 10; ++i)
            voices += std::string(i ? "," : "") + R"({ "wave": "square", "freq": 220, "gain": 4, "length": 0.3 })";
        const AudioClip clip = Synth().render(parseOrDie(R"({ "name": "loud", "duration": 0.4, "peak_db": )" +
                                                         std::to_string(peakDb) + R"(, "voices": [)" + voices + "] }"));
        EXPECT_NEAR(amplitudeToDb(measureLevels(clip).peak), peakDb, 1e-3);
    }
}

TEST(Synth, RendersTheSameSamplesEveryTimeAndOnAnyThread) {
    const std::vector<SoundRecipe> recipes{
        parseOrDie(R"({ "name": "n1", "duration": 0.3, "voices": [{ "wave": "noise", "length": 0.2, "seed": 5 }] })"),
        parseOrDie(R"({ "name": "n2", "duration": 0.3, "voices": [{ "wave": "noise", "length": 0.2, "seed": 6 }] })"),
        parseOrDie(R"({ "name": "t", "duration": 0.6, "channels": 2, "voices": [
            { "wave": "saw", "note": "C4", "length": 0.5, "vibrato": { "rate": 5, "cents": 20 } }] })"),
    };
    const Synth synth;
    // Results come back in the order of the recipes, which the loop below relies on when it
    // compares by index.
    const std::vector<AudioClip> parallel = synth.renderAll(recipes, 3);
    ASSERT_EQ(parallel.size(), recipes.size());
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        EXPECT_EQ(parallel[i].name, recipes[i].name);
        // Exact comparison of floats is intended. A render that depended on its thread or on an
        // earlier render would differ in some sample.
        EXPECT_EQ(parallel[i].samples, synth.render(recipes[i]).samples) << recipes[i].name;
    }
    EXPECT_NE(parallel[0].samples, parallel[1].samples) << "the noise seed changes the noise";
}

// The zero release keeps the note to its 0.05 s, so each echo fits one window of the same width,
// at 0.25 s and again at 0.5 s.
TEST(Synth, EchoRepeatsASoundAtItsDelayEachTimeSofter) {
    const AudioClip clip = Synth().render(parseOrDie(R"({ "name": "e", "duration": 1.0,
        "echo": { "time": 0.25, "feedback": 0.5, "mix": 1.0 },
        "voices": [{ "wave": "sine", "freq": 1000, "length": 0.05, "envelope": { "release": 0.0 } }] })"));
    const double dry = rmsBetween(clip, 0.0, 0.05);
    const double first = rmsBetween(clip, 0.25, 0.30);
    const double second = rmsBetween(clip, 0.50, 0.55);
    // The dry note's crest is rounded off by the limiter; the softer echoes pass it untouched.
    EXPECT_GT(first / dry, 0.45);
    EXPECT_LT(first / dry, 0.6);
    // Each pass through the echo multiplies by the feedback of 0.5. This ratio can be held tightly
    // because it compares two echoes and leaves out the limited dry note.
    EXPECT_NEAR(second / first, 0.5, 0.02);
    EXPECT_LT(rmsBetween(clip, 0.1, 0.2), 1e-3) << "nothing between the echoes";
}

TEST(Synth, DescribeGivesTheTimingWithoutSamples) {
    const AudioClip clip = Synth::describe(parseOrDie(R"({ "name": "d", "duration": 0.25, "channels": 2, "loop": true,
        "voices": [{ "wave": "noise", "length": 0.1 }] })"));
    EXPECT_EQ(clip.name, "d");
    EXPECT_FALSE(clip.hasPcm());
    // 0.25 × 44100 = 11025. Frames are counted per channel, so stereo does not double the number.
    EXPECT_EQ(clip.frames, 11025u);
    EXPECT_DOUBLE_EQ(clip.durationSeconds(), 0.25);
    EXPECT_TRUE(clip.loop);
}

TEST(AdsrEnvelope, FollowsItsStagesAndNeverJumps) {
    // Attack 0.1 s, decay 0.1 s, sustain level 0.5 and release 0.2 s, with the gate held for 0.5
    // s.
    const AdsrEnvelope env(Envelope{0.1, 0.1, 0.5, 0.2}, 0.5);
    EXPECT_DOUBLE_EQ(env.level(-0.01), 0.0);
    // Halfway up a linear attack.
    EXPECT_DOUBLE_EQ(env.level(0.05), 0.5);
    EXPECT_DOUBLE_EQ(env.level(0.1), 1.0);
    EXPECT_DOUBLE_EQ(env.level(0.3), 0.5);
    EXPECT_DOUBLE_EQ(env.level(0.5), 0.5);
    // Halfway through the release the level is a quarter of the sustain, 0.125, and not a half:
    // the release falls with the square of the time left.
    EXPECT_NEAR(env.level(0.6), 0.5 * 0.25, 1e-12);
    EXPECT_NEAR(env.level(0.7), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(env.level(0.8), 0.0);
    // The gate's 0.5 s plus the release of 0.2 s. The attack and decay lie inside the gate and add
    // nothing.
    EXPECT_DOUBLE_EQ(env.totalSeconds(), 0.7);

    // A gate that closes mid-attack releases from where the attack got to.
    const AdsrEnvelope shortNote(Envelope{0.1, 0.1, 0.5, 0.1}, 0.02);
    // 0.02 s into an attack of 0.1 s is a level of 0.2. Releasing from the sustain level of 0.5
    // instead would be heard as a click.
    EXPECT_NEAR(shortNote.level(0.02), 0.2, 1e-12);
    EXPECT_NEAR(shortNote.level(0.0201), 0.2, 1e-3);
    double previous = 1.0;
    // Steps through the whole release, from 0.02 to 0.12 s, and checks that the level does not
    // rise again.
    for (double t = 0.02; t <= 0.12; t += 0.001) {
        EXPECT_LE(shortNote.level(t), previous + 1e-12);
        previous = shortNote.level(t);
    }
}

TEST(Oscillator, PulseWavesAreCentredWhateverTheirDuty) {
    for (const double duty : {0.1, 0.25, 0.5, 0.8}) {
        Oscillator osc(Waveform::Square, duty, 1);
        double sum = 0.0;
        // 100 / 44100 of a cycle for 44100 samples is 100 whole cycles, so no partial cycle can
        // shift the average.
        for (int i = 0; i < 44100; ++i) sum += osc.next(100.0 / kAudioSampleRate); // exactly 100 periods
        EXPECT_NEAR(sum / 44100, 0.0, 1e-3) << duty;
    }
}

// Below the knee of 0.7 samples pass unchanged. Above it the curve must keep rising, stay under 1
// and treat both signs alike, so louder input remains louder and the wave stays symmetric.
TEST(SoftLimit, PassesTheBodyAndRoundsOffPeaks) {
    EXPECT_FLOAT_EQ(softLimit(0.5f, 0.7f), 0.5f);
    EXPECT_FLOAT_EQ(softLimit(-0.7f, 0.7f), -0.7f);
    // The limiter only ever sees samples scaled to the clip's peak, so -1..1.
    float previous = 0.7f;
    for (float x = 0.71f; x <= 1.0f; x += 0.01f) {
        const float y = softLimit(x, 0.7f);
        EXPECT_GT(y, previous);
        EXPECT_LT(y, 1.0f);
        EXPECT_FLOAT_EQ(softLimit(-x, 0.7f), -y);
        previous = y;
    }
}

TEST(MusicSequencer, PlacesEachNoteOfEachChordOnItsBeat) {
    const SoundRecipe recipe = parseOrDie(R"({ "name": "m", "duration": 2.0, "loop": true, "music": {
        "tempo": 120, "bars": 1, "key": "C", "scale": "major", "tracks": [
          { "wave": "triangle", "gain": 0.5, "gate": 0.5, "notes": "C4+E4+G4:2 A4:1@0.5 r:1" },
          { "wave": "sine", "freq": 100, "freq_end": 50, "notes": "r:3 x:1" } ] } })");
    ASSERT_TRUE(recipe.music);
    const std::vector<VoiceRecipe> voices = sequenceMusic(*recipe.music);
    // Three chord notes, the A4 and the one x hit. The rests only move time along and make no
    // voice.
    ASSERT_EQ(voices.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(voices[i].start, 0.0);
        EXPECT_DOUBLE_EQ(voices[i].length, 0.5) << "two beats at 120 bpm, held for half";
    }
    // E4 is MIDI note 64 and comes second because the chord's notes keep their written order.
    EXPECT_NEAR(voices[1].frequency, midiToFrequency(64), 1e-9);
    // Two beats of 0.5 s precede the A4.
    EXPECT_DOUBLE_EQ(voices[3].start, 1.0);
    EXPECT_DOUBLE_EQ(voices[3].frequency, 440.0);
    // The track's gain of 0.5 times the velocity of 0.5.
    EXPECT_DOUBLE_EQ(voices[3].gain, 0.25);
    // Voices come track by track, so the second track's hit is last. Its three beats of rest place
    // it at 1.5 s.
    EXPECT_DOUBLE_EQ(voices[4].start, 1.5);
    EXPECT_DOUBLE_EQ(voices[4].frequency, 100.0);
    EXPECT_DOUBLE_EQ(voices[4].frequencyEnd, 50.0);
}

TEST(ClipConversion, Int16RoundsClampsAndChangesChannels) {
    AudioClip mono;
    mono.frames = 3;
    mono.samples = {0.5f, -2.0f, 1.5f};
    // 0.5 × 32767 = 16383.5 rounds to 16384. Values outside ±1 are clamped first, so -2 becomes
    // -32767 and the range stays symmetric.
    EXPECT_EQ(toInt16(mono, 1), (std::vector<std::int16_t>{16384, -32767, 32767}));
    EXPECT_EQ(toInt16(mono, 2), (std::vector<std::int16_t>{16384, 16384, -32767, -32767, 32767, 32767}));
    AudioClip stereo;
    stereo.channels = 2;
    stereo.frames = 1;
    stereo.samples = {1.0f, 0.0f};
    // Going down to mono averages the channels: (1 + 0) / 2 = 0.5, hence 16384. Adding them would
    // risk clipping.
    EXPECT_EQ(toInt16(stereo, 1), (std::vector<std::int16_t>{16384}));
    EXPECT_TRUE(toInt16(AudioClip{}, 2).empty());
}

} // namespace
} // namespace polyx
