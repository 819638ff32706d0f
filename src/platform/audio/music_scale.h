#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace polyx {

/// A key for the game's tunes: a tonic pitch class and a mode. The music recipes declare one so
/// that their notes can be checked against it.
class MusicScale {
public:
    /// C major, the scale of a recipe that declares none.
    MusicScale();

    /// Builds the scale from a tonic name ("C", "F#", "Bb") and a mode name ("major", "minor",
    /// "major_pentatonic", "minor_pentatonic", "dorian", "mixolydian"). Returns nothing for an
    /// unknown tonic or mode.
    static std::optional<MusicScale> fromNames(std::string_view tonic, std::string_view mode);

    /// True when the MIDI note's pitch class is one of the scale's degrees.
    bool contains(int midiNote) const;

    /// The tonic's pitch class, 0 (C) to 11 (B).
    int tonic() const { return tonic_; }

private:
    MusicScale(int tonic, std::array<bool, 12> degrees) : tonic_(tonic), degrees_(degrees) {}

    int tonic_;                    ///< pitch class of the tonic, 0..11
    std::array<bool, 12> degrees_; ///< degrees_[i] is true when tonic + i semitones is in the scale
};

/// Pitch class (0 = C … 11 = B) of a note letter with an optional '#' or 'b'; nothing when the
/// text is not exactly such a name.
std::optional<int> pitchClassFromName(std::string_view name);

/// MIDI note number of a note name with octave, "A4" = 69, "C4" = 60, "F#3", "Bb5", "C-1" = 0.
/// Nothing when the text is not a note name or falls outside MIDI's 0..127.
std::optional<int> midiFromNoteName(std::string_view name);

/// Equal-tempered frequency in Hz of a MIDI note, A4 = 440 Hz.
double midiToFrequency(double midiNote);

} // namespace polyx
