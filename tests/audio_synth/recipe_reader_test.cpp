/*
 * Feeds sound recipes to RecipeReader, first as JSON strings through parse and later as files
 * through readFolder. Both calls return a value that tests false on refusal and leave a
 * description in the error string passed in. Good input is checked field by field on the parsed
 * recipe, bad input by a fragment of the error text, so rewording a message in the reader can fail
 * a test here. The folder tests run in a fixture that gives them a scratch directory, and the
 * parse tests share no state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/recipe_reader.h"

namespace polyx {
namespace {

// The first voice sets many fields and the second only its wave and length, so one recipe covers
// both reading and defaults. Fields left out on purpose, such as loop, the echo's feedback and the
// envelope's release, are checked against what the reader fills in.
TEST(RecipeReader, ReadsVoicesWithDefaultsAndNotes) {
    std::string error;
    const auto recipe = RecipeReader::parse(R"({
        "name": "blip", "duration": 0.5, "channels": 2, "peak_db": -6,
        "echo": { "time": 0.1 },
        "voices": [
          { "wave": "square", "note": "A4", "note_end": "A5", "sweep": "linear", "start": 0.1, "length": 0.2,
            "duty": 0.25, "pan": -1, "lowpass": 3000, "lowpass_end": 500, "poles": 3,
            "envelope": { "attack": 0.01, "sustain": 0.5 } },
          { "wave": "noise", "length": 0.05 }
        ]})",
                                            error);
    ASSERT_TRUE(recipe) << error;
    EXPECT_EQ(recipe->name, "blip");
    EXPECT_EQ(recipe->channels, 2);
    EXPECT_FALSE(recipe->loop);
    EXPECT_DOUBLE_EQ(recipe->peakDb, -6.0);
    EXPECT_DOUBLE_EQ(recipe->echoSeconds, 0.1);
    // Only time was given for the echo. The test asks for a feedback above zero rather than an
    // exact figure, so the default can be tuned without touching this line.
    EXPECT_GT(recipe->echoFeedback, 0.0);
    ASSERT_EQ(recipe->voices.size(), 2u);
    const VoiceRecipe& v = recipe->voices[0];
    EXPECT_EQ(v.wave, Waveform::Square);
    // Note names become frequencies: A4 is 440 Hz, and A5, one octave up, doubles it to 880 Hz.
    EXPECT_DOUBLE_EQ(v.frequency, 440.0);
    EXPECT_DOUBLE_EQ(v.frequencyEnd, 880.0);
    EXPECT_EQ(v.sweep, SweepCurve::Linear);
    EXPECT_DOUBLE_EQ(v.lowpassEndHz, 500.0);
    EXPECT_EQ(v.filterPoles, 3);
    EXPECT_DOUBLE_EQ(v.envelope.attack, 0.01);
    EXPECT_DOUBLE_EQ(v.envelope.sustain, 0.5);
    // Compared with a default-constructed Envelope instead of a literal, so the reader and the
    // struct must agree on the default whatever its value is.
    EXPECT_DOUBLE_EQ(v.envelope.release, Envelope{}.release);
    EXPECT_EQ(recipe->voices[1].highpassHz, 0.0) << "filters are off unless asked for";
}

// Covers both spellings of notes, an array of strings and a single string, and both kinds of
// track, pitched notes and x hits that take their pitch from the track.
TEST(RecipeReader, ReadsMusicTracksIntoTimedEvents) {
    std::string error;
    const auto recipe = RecipeReader::parse(R"({
        "name": "tune", "duration": 4.0, "loop": true,
        "music": { "tempo": 120, "bars": 2, "key": "G", "scale": "major", "tracks": [
          { "wave": "triangle", "notes": ["G4:1 r:1 B3+D4+G4:2@0.5 |", "F#4:4 |"] },
          { "name": "kick", "wave": "sine", "freq": 100, "freq_end": 50, "repeat": 2, "notes": "x:2 x:2" } ] }
        })",
                                            error);
    ASSERT_TRUE(recipe) << error;
    ASSERT_TRUE(recipe->music);
    const MusicArrangement& m = *recipe->music;
    // Two bars of four beats are 8 beats, and at 120 beats a minute each lasts 0.5 s, so the music
    // takes 4 s. That equals the clip's duration, which a looping recipe with music must match.
    EXPECT_DOUBLE_EQ(m.lengthSeconds(), 4.0);
    ASSERT_EQ(m.tracks.size(), 2u);
    const std::vector<NoteEvent>& lead = m.tracks[0].events;
    ASSERT_EQ(lead.size(), 3u) << "the rest takes time but makes no event";
    // G4 is MIDI note 67, counting A4 as 69.
    EXPECT_EQ(lead[0].midiNotes, std::vector<int>{67});
    // G4 fills beat 0 and the rest beat 1, so the chord starts on beat 2.
    EXPECT_DOUBLE_EQ(lead[1].beat, 2.0);
    // B3+D4+G4 keeps its written order as 59, 62 and 67, all within one event.
    EXPECT_EQ(lead[1].midiNotes, (std::vector<int>{59, 62, 67}));
    EXPECT_DOUBLE_EQ(lead[1].velocity, 0.5);
    // The second string carries on where the first ended: the chord starts at 2 and lasts 2 beats,
    // so F#4 falls on beat 4, the start of bar two.
    EXPECT_DOUBLE_EQ(lead[2].beat, 4.0);
    const std::vector<NoteEvent>& kick = m.tracks[1].events;
    // Two hits with a repeat of 2 give four events, so repeat counts total passes and not extra
    // ones.
    ASSERT_EQ(kick.size(), 4u);
    // An x hit carries no note numbers. An empty list is how the event says that the track's own
    // freq applies.
    EXPECT_TRUE(kick[3].midiNotes.empty());
    // Each hit lasts 2 beats, so the fourth starts at 3 × 2 = 6, within the second pass.
    EXPECT_DOUBLE_EQ(kick[3].beat, 6.0);
}

// Each case spoils one thing in a recipe that is otherwise acceptable, so the error can be traced
// to that field. Paths such as voices[0].envelope.attack show that nested errors name the whole
// way down to the value.
TEST(RecipeReader, RefusesBadRecipesNamingTheField) {
    const char* voice = R"("voices": [{ "wave": "sine", "freq": 440, "length": 0.1 }])";
    // Holds the members without the surrounding braces, so a case can append one more field before
    // closing the object.
    const std::string ok = std::string(R"("name": "x", "duration": 1, )") + voice;
    // Pairs a recipe with a fragment its error must contain. Matching a fragment leaves the rest
    // of the message free to change.
    const struct {
        std::string json;
        const char* expected;
    } cases[] = {
        {"{ " + ok + ", ", "not valid JSON"},
        {"[1, 2]", "must be an object"},
        {R"({ "name": "x", "duration": 1 })", "needs voices or music"},
        {R"({ "duration": 1, )" + std::string(voice) + "}", "name: missing"},
        {R"({ "name": "../up", "duration": 1, )" + std::string(voice) + "}", "letters, digits"},
        {"{ " + ok + R"(, "volume": 2 })", "volume: unknown field"},
        {"{ " + ok + R"(, "peak_db": 3 })", "peak_db: 3 is outside"},
        {"{ " + ok + R"(, "channels": 3 })", "channels: 3 is outside"},
        {"{ " + ok + R"(, "loop": "yes" })", "loop: must be true or false"},
        {R"({ "name": "x", "duration": 0, )" + std::string(voice) + "}", "duration: 0 is outside"},
        {R"({ "name": "x", "duration": 1, "voices": [{ "wave": "organ", "freq": 440, "length": 0.1 }] })",
         "voices[0].wave"},
        {R"({ "name": "x", "duration": 1, "voices": [{ "wave": "sine", "length": 0.1 }] })",
         "voices[0]: needs freq or note"},
        {R"({ "name": "x", "duration": 1, "voices": [{ "wave": "sine", "note": "H2", "length": 0.1 }] })",
         "voices[0].note"},
        {R"({ "name": "x", "duration": 1, "voices": [{ "wave": "sine", "freq": 440, "length": 0.1,
              "envelope": { "attack": -1 } }] })",
         "voices[0].envelope.attack"},
        {R"({ "name": "x", "duration": 1, "voices": [{ "wave": "sine", "freq": 440, "length": 0.1, "start": 1 }] })",
         "starts at or after the clip's end"},
        {R"({ "name": "x", "duration": 1, "voices": [{ "wave": "sine", "freq": 440, "length": 0.1,
              "lowpass_end": 200 }] })",
         "lowpass_end needs lowpass"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The JSON is streamed on failure because the loop would otherwise not tell which case was
        // accepted.
        EXPECT_FALSE(RecipeReader::parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error was: " << error;
    }
}

// The limit is on the sum over the voices: 40 voices of 100 s make 4000 s to synthesise, although
// each voice fits the 100 s clip.
TEST(RecipeReader, RefusesARecipeThatWouldStallStartUp) {
    std::string voices;
    // The comma goes before each voice but the first, which keeps the array valid JSON. A stray
    // comma would have the recipe refused for the wrong reason.
    for (int i = 0; i < 40; ++i)
        voices += std::string(i ? "," : "") + R"({ "wave": "sine", "freq": 440, "length": 100 })";
    std::string error;
    EXPECT_FALSE(RecipeReader::parse(R"({ "name": "x", "duration": 100, "voices": [)" + voices + "] }", error));
    EXPECT_NE(error.find("s of sounding voices"), std::string::npos) << error;
}

TEST(RecipeReader, RefusesMusicThatDoesNotFitItsBarsOrItsClip) {
    // Builds a recipe around two variable parts, the clip's fields and one track's notes. Tempo
    // and bars stay fixed at 8 beats or 4 s, the figures the cases below are measured against.
    const auto music = [](const std::string& clip, const std::string& notes) {
        return "{ \"name\": \"m\", " + clip + R"(, "music": { "tempo": 120, "bars": 2, "key": "C",
            "scale": "major", "tracks": [ { "wave": "sine", "notes": ")" + notes + "\" } ] } }";
    };
    // Several cases add up to 8 beats and still fail. C4:3 | C4:5 has the right total but puts the
    // bar line at beat 3, and 7.99 with 0.01 is refused for its lengths. The last two cases have
    // good notes but a clip that is too long for a loop, or too short for a one-shot.
    const struct {
        std::string json;
        const char* expected;
    } cases[] = {
        {music(R"("duration": 4, "loop": true)", "C4:4 | C4:3"), "lasts 7 beats but the music has 8"},
        {music(R"("duration": 4, "loop": true)", "C4:3 | C4:5"), "not on a bar boundary"},
        {music(R"("duration": 4, "loop": true)", "C4 C4:4 C4:3"), "needs the form NOTE:BEATS"},
        {music(R"("duration": 4, "loop": true)", "C4:4 C4:-4"), "bad length or velocity"},
        {music(R"("duration": 4, "loop": true)", "C4:4 C4:4@2"), "bad length or velocity"},
        {music(R"("duration": 4, "loop": true)", "C4:7.99 C4:0.01"), "bad length or velocity"},
        {music(R"("duration": 4, "loop": true)", "C4+X4:8"), "is not a note name"},
        {music(R"("duration": 4, "loop": true)", "x:8"), "needs the track's freq or note"},
        {music(R"("duration": 5, "loop": true)", "C4:8"), "must last exactly as long as its music"},
        {music(R"("duration": 3)", "C4:8"), "ends before its music does"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RecipeReader::parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error was: " << error;
    }
    std::string error;
    EXPECT_TRUE(RecipeReader::parse(music(R"("duration": 5)", "C4:8"), error)) << "a one-shot may ring on: " << error;
}

// Gives each test an empty directory of its own and helpers to fill it with recipe files.
class RecipeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps the tests of this fixture out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("polyx_recipes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left. A stray JSON file would change the counts
        // and the empty-folder test.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // readFolder runs. Opening also truncates, so writing the same name twice replaces the file.
    void write(const std::string& file, const std::string& text) { std::ofstream(folder_ / file) << text; }
    // The smallest recipe these tests need. Its name is a parameter because readFolder requires it
    // to match the file name.
    static std::string recipe(const std::string& name) {
        return R"({ "name": ")" + name + R"(", "duration": 0.1, "voices": [{ "wave": "noise", "length": 0.05 }] })";
    }
    std::filesystem::path folder_;
};

TEST_F(RecipeFolder, ReadsEveryJsonFileInNameOrder) {
    // Written before a.json, so the order of creation cannot pass for name order.
    write("b.json", recipe("b"));
    write("a.json", recipe("a"));
    // This text would not parse as a recipe, so a successful read shows that files with other
    // extensions are skipped.
    write("notes.txt", "not a recipe");
    std::string error;
    const auto recipes = RecipeReader::readFolder(folder_, error);
    ASSERT_TRUE(recipes) << error;
    ASSERT_EQ(recipes->size(), 2u);
    EXPECT_EQ((*recipes)[0].name, "a");
    EXPECT_EQ((*recipes)[1].name, "b");
}

TEST_F(RecipeFolder, NamesTheBadFile) {
    write("a.json", recipe("a"));
    // The recipe itself is valid, but it calls itself c inside b.json. One bad file fails the
    // whole folder, even though a.json is fine.
    write("b.json", recipe("c"));
    std::string error;
    EXPECT_FALSE(RecipeReader::readFolder(folder_, error));
    EXPECT_NE(error.find("b.json"), std::string::npos) << error;
    EXPECT_NE(error.find("differs from the file name"), std::string::npos) << error;

    // Replaces the mismatched file with cut-off JSON, to show that parse errors also get the
    // file's name in front.
    write("b.json", "{ \"name\": ");
    EXPECT_FALSE(RecipeReader::readFolder(folder_, error));
    EXPECT_NE(error.find("b.json: not valid JSON"), std::string::npos) << error;
}

// The two failures have different messages: a folder that can be listed but has no recipes, and
// one that cannot be listed.
TEST_F(RecipeFolder, EmptyOrMissingFolderIsAnError) {
    std::string error;
    EXPECT_FALSE(RecipeReader::readFolder(folder_, error));
    EXPECT_NE(error.find("holds no sound recipe"), std::string::npos) << error;
    EXPECT_FALSE(RecipeReader::readFolder(folder_ / "missing", error));
    EXPECT_NE(error.find("cannot list"), std::string::npos) << error;
}

} // namespace
} // namespace polyx
