/*
 * Translates note and mode names into numbers: pitch classes for scale membership, MIDI numbers
 * for notes, and frequencies in Hz. A scale is stored as twelve flags relative to its tonic, so a
 * membership test is one lookup. Names that do not parse give an empty optional.
 */
#include "platform/audio/music_scale.h"

#include <cmath>

namespace polyx {

namespace {

struct ModeIntervals {
    std::string_view name;
    std::array<int, 7> steps; ///< semitones above the tonic; -1 pads the pentatonic modes
};

constexpr std::array<ModeIntervals, 6> kModes{{
    {"major", {0, 2, 4, 5, 7, 9, 11}},
    {"minor", {0, 2, 3, 5, 7, 8, 10}},
    {"dorian", {0, 2, 3, 5, 7, 9, 10}},
    {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
    {"major_pentatonic", {0, 2, 4, 7, 9, -1, -1}},
    {"minor_pentatonic", {0, 3, 5, 7, 10, -1, -1}},
}};

// Accepts capital letters only; -1 marks anything else.
int letterPitchClass(char letter) {
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
    }
}

} // namespace

MusicScale::MusicScale() : tonic_(0), degrees_{} {
    // Relies on major being the first entry of kModes; reordering the table would change the
    // default scale.
    for (const int step : kModes[0].steps) degrees_[static_cast<std::size_t>(step)] = true;
}

std::optional<MusicScale> MusicScale::fromNames(std::string_view tonic, std::string_view mode) {
    const std::optional<int> pc = pitchClassFromName(tonic);
    if (!pc) return std::nullopt;
    for (const ModeIntervals& m : kModes) {
        if (m.name != mode) continue;
        std::array<bool, 12> degrees{};
        // The -1 padding must be skipped, as it would index far outside the flags.
        for (const int step : m.steps)
            if (step >= 0) degrees[static_cast<std::size_t>(step)] = true;
        return MusicScale(*pc, degrees);
    }
    return std::nullopt;
}

bool MusicScale::contains(int midiNote) const {
    // The remainder of a negative number is negative in C++, hence the second wrap. With tonic 9,
    // note 4 gives -5, then 7, the fifth above the tonic.
    const int offset = ((midiNote - tonic_) % 12 + 12) % 12;
    return degrees_[static_cast<std::size_t>(offset)];
}

std::optional<int> pitchClassFromName(std::string_view name) {
    if (name.empty() || name.size() > 2) return std::nullopt;
    int pc = letterPitchClass(name[0]);
    if (pc < 0) return std::nullopt;
    if (name.size() == 2) {
        if (name[1] == '#') pc += 1;
        else if (name[1] == 'b') pc -= 1;
        else return std::nullopt;
    }
    // Wraps both ends: "Cb" goes from -1 to 11 and "B#" from 12 to 0.
    return (pc + 12) % 12;
}

std::optional<int> midiFromNoteName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const int letter = letterPitchClass(name[0]);
    if (letter < 0) return std::nullopt;
    std::size_t pos = 1;
    int accidental = 0;
    if (pos < name.size() && (name[pos] == '#' || name[pos] == 'b')) {
        accidental = name[pos] == '#' ? 1 : -1;
        ++pos;
    }
    bool negative = false;
    if (pos < name.size() && name[pos] == '-') {
        negative = true;
        ++pos;
    }
    // Exactly one digit must remain. The length test comes first, so a name without an octave
    // never reads past its end.
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '9') return std::nullopt;
    const int octave = (name[pos] - '0') * (negative ? -1 : 1);
    // The accidental is not wrapped, so it may cross the octave: "Cb4" is 60 - 1 = 59, the same as
    // "B3". "G9" gives 127, the highest accepted, and "G#9" fails the range check.
    const int midi = 12 * (octave + 1) + letter + accidental;
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

double midiToFrequency(double midiNote) {
    return 440.0 * std::exp2((midiNote - 69.0) / 12.0);
}

} // namespace polyx
