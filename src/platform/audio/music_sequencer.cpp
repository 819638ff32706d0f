/*
 * Flattens an arrangement into single voices with times in seconds, track by track, so the result
 * is not sorted by start time.
 */
#include "platform/audio/music_sequencer.h"

#include "platform/audio/music_scale.h"

namespace polyx {

std::vector<VoiceRecipe> sequenceMusic(const MusicArrangement& music) {
    std::vector<VoiceRecipe> voices;
    const double secondsPerBeat = 60.0 / music.tempo;
    for (const MusicTrack& track : music.tracks) {
        const VoiceRecipe& sound = track.instrument;
        // A track's own sweep (a falling kick, say) keeps its ratio on every note it plays.
        const double sweepRatio = sound.frequencyEnd / sound.frequency;
        std::uint32_t seed = sound.seed;
        for (const NoteEvent& event : track.events) {
            VoiceRecipe voice = sound;
            voice.start = event.beat * secondsPerBeat;
            // The gate scales only how long a note sounds, not when the next starts: at tempo 120,
            // one beat with gate 0.5 lasts 0.25 s.
            voice.length = event.beats * secondsPerBeat * track.gate;
            voice.gain = sound.gain * event.velocity;
            // The seed advances per event, so the notes of a chord share one.
            voice.seed = seed++;
            // An event without notes plays once at the instrument's own frequency.
            if (event.midiNotes.empty()) {
                voices.push_back(voice);
                continue;
            }
            for (const int note : event.midiNotes) {
                voice.frequency = midiToFrequency(note);
                voice.frequencyEnd = voice.frequency * sweepRatio;
                voices.push_back(voice);
            }
        }
    }
    return voices;
}

} // namespace polyx
