/*
 * Checks the path from written music to pitch: note names become MIDI numbers, numbers become
 * frequencies, and a scale built from a key and mode name says which numbers belong to it. The
 * scale tests use midiFromNoteName for their input, so a fault there shows up in them too.
 */
#include <gtest/gtest.h>

#include "platform/audio/music_scale.h"

namespace polyx {
namespace {

// The octave belongs to the letter and the accidental is applied afterwards: Cb4 is 60 - 1 = 59
// and B#3 is 59 + 1 = 60. Ab9 would be 128, past the MIDI limit of 127.
TEST(NoteNames, MapToMidiNumbers) {
    const struct {
        const char* name;
        std::optional<int> midi;
    } cases[] = {
        {"A4", 69}, {"C4", 60}, {"C-1", 0}, {"G9", 127}, {"F#3", 54}, {"Bb5", 82}, {"Cb4", 59}, {"B#3", 60},
        {"", std::nullopt}, {"H4", std::nullopt}, {"C", std::nullopt}, {"C10", std::nullopt},
        {"Ab9", std::nullopt}, {"c4", std::nullopt}, {"C#b4", std::nullopt}, {"C4 ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(midiFromNoteName(c.name), c.midi) << '"' << c.name << '"';
}

TEST(NoteNames, EqualTemperedFrequencies) {
    EXPECT_DOUBLE_EQ(midiToFrequency(69), 440.0);
    // Twelve semitones up doubles the frequency.
    EXPECT_DOUBLE_EQ(midiToFrequency(81), 880.0);
    EXPECT_NEAR(midiToFrequency(60), 261.6256, 1e-3);
}

TEST(MusicScales, ContainTheirDegreesInEveryOctave) {
    const auto aMinor = MusicScale::fromNames("A", "minor");
    ASSERT_TRUE(aMinor);
    for (const char* in : {"A2", "B3", "C4", "D5", "E1", "F6", "G4"})
        EXPECT_TRUE(aMinor->contains(*midiFromNoteName(in))) << in;
    for (const char* out : {"A#2", "C#4", "G#5", "F#3", "Eb4"})
        EXPECT_FALSE(aMinor->contains(*midiFromNoteName(out))) << out;

    const auto fMajor = MusicScale::fromNames("F", "major");
    ASSERT_TRUE(fMajor);
    EXPECT_TRUE(fMajor->contains(*midiFromNoteName("Bb1")));
    EXPECT_FALSE(fMajor->contains(*midiFromNoteName("B1")));

    const auto pentatonic = MusicScale::fromNames("C", "major_pentatonic");
    ASSERT_TRUE(pentatonic);
    EXPECT_TRUE(pentatonic->contains(*midiFromNoteName("A4")));
    EXPECT_FALSE(pentatonic->contains(*midiFromNoteName("F4")));
    EXPECT_FALSE(pentatonic->contains(*midiFromNoteName("B4")));
}

TEST(MusicScales, UnknownKeysAreRefused) {
    EXPECT_FALSE(MusicScale::fromNames("H", "major"));
    EXPECT_FALSE(MusicScale::fromNames("C", "lydian-ish"));
    // A key is a note without an octave.
    EXPECT_FALSE(MusicScale::fromNames("C4", "major"));
}

} // namespace
} // namespace polyx
