#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/music_scale.h"

namespace polyx {

/// The oscillator shapes the synthesiser knows.
enum class Waveform { Sine, Triangle, Square, Saw, Noise };

/// How a pitch or cutoff sweep moves from its start value to its end value over a note's gate.
enum class SweepCurve { Exponential, Linear };

/// Attack-decay-sustain-release amplitude shape of one note. Times are in seconds.
struct Envelope {
    double attack = 0.005; ///< >= 0; linear rise from 0 to 1
    double decay = 0.05;   ///< >= 0; fall from 1 to `sustain`
    double sustain = 1.0;  ///< 0..1; level held until the gate closes
    double release = 0.05; ///< >= 0; fall to 0 after the gate closes
};

/// One synthesised note: an oscillator through an envelope and optional filters, placed in the
/// clip at `start`. Sounds for `length` + `envelope.release` seconds.
struct VoiceRecipe {
    Waveform wave = Waveform::Sine; ///< oscillator shape
    double start = 0.0;             ///< seconds from the clip's start, >= 0
    double length = 0.1;            ///< gate time in seconds, > 0
    double frequency = 440.0;       ///< Hz at the gate's start, > 0 (noise ignores it)
    double frequencyEnd = 440.0;    ///< Hz at the gate's end; equal to `frequency` when no sweep
    SweepCurve sweep = SweepCurve::Exponential; ///< curve of the pitch and cutoff sweeps
    double duty = 0.5;              ///< square waves only: fraction of the period that is high, 0.05..0.95
    double gain = 1.0;              ///< linear amplitude before the clip's mix, >= 0
    double pan = 0.0;               ///< -1 left … +1 right; ignored by mono clips
    Envelope envelope;              ///< amplitude shape
    double lowpassHz = 0.0;         ///< cutoff at the gate's start; 0 when there is no low-pass
    double lowpassEndHz = 0.0;      ///< cutoff at the gate's end; equals `lowpassHz` when not swept
    double highpassHz = 0.0;        ///< cutoff at the gate's start; 0 when there is no high-pass
    double highpassEndHz = 0.0;     ///< cutoff at the gate's end; equals `highpassHz` when not swept
    int filterPoles = 1;            ///< 1..4 one-pole stages per filter (6 dB per octave each)
    double vibratoHz = 0.0;         ///< vibrato rate, >= 0; 0 means none
    double vibratoCents = 0.0;      ///< vibrato depth, >= 0
    std::uint32_t seed = 1;         ///< noise generator seed, never 0
};

/// One timed event of a music track: a note, a chord or a hit of the track's fixed pitch.
struct NoteEvent {
    double beat = 0.0;           ///< start in beats from the track's start, >= 0
    double beats = 1.0;          ///< length in beats, >= 1/64
    std::vector<int> midiNotes;  ///< the pitches sounded; empty for a hit at the instrument's own pitch
    double velocity = 1.0;       ///< 0..1, scales the instrument's gain
};

/// A line of music played by one instrument: melody, bass, chords or a percussion part.
struct MusicTrack {
    std::string name;            ///< for error messages only
    VoiceRecipe instrument;      ///< sound of every note; its start, length and (for notes) pitch are replaced
    double gate = 0.9;           ///< fraction of each event's length that the note is held, 0..1
    std::vector<NoteEvent> events; ///< in order of `beat`; all end within the loop's length
};

/// A tempo-locked arrangement of tracks in a declared key.
struct MusicArrangement {
    double tempo = 120.0;        ///< beats per minute, > 0
    int beatsPerBar = 4;         ///< >= 1
    int bars = 1;                ///< >= 1; the arrangement lasts bars × beatsPerBar beats
    std::string keyName;         ///< tonic as written in the recipe, e.g. "C"
    std::string modeName;        ///< mode as written in the recipe, e.g. "major"
    MusicScale scale;            ///< the declared key
    std::vector<MusicTrack> tracks; ///< all tracks start at beat 0

    /// Length of the arrangement in seconds.
    double lengthSeconds() const { return bars * beatsPerBar * 60.0 / tempo; }
};

/// A clip described declaratively: its length, layout, loudness and what sounds in it.
struct SoundRecipe {
    std::string name;            ///< clip name, letters, digits and '_' only
    double duration = 0.0;       ///< exact clip length in seconds, > 0
    int channels = 1;            ///< 1 (mono) or 2 (stereo)
    bool loop = false;           ///< the clip is made to repeat seamlessly: tails wrap to its start
    double peakDb = -3.0;        ///< peak level of the finished clip in dBFS, <= 0
    double echoSeconds = 0.0;    ///< delay of the echo; 0 when there is none
    double echoFeedback = 0.0;   ///< level of each echo against the sound it repeats, 0.05..0.9 when there is an echo
    double echoMix = 0.0;        ///< level of the echoes against the dry sound, 0..1
    std::vector<VoiceRecipe> voices; ///< free voices, placed in seconds
    std::optional<MusicArrangement> music; ///< an arrangement starting at 0 s, when the clip has one
};

} // namespace polyx
