// Every clip the game ships: the recipes in assets/sounds must read, render and sound right.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/synth.h"

namespace polyx {
namespace {

const std::filesystem::path kSoundsFolder = std::filesystem::path(POLYX_SOURCE_ASSETS) / "sounds";

// Holds two parallel lists, where clip i is rendered from recipe i. They are built once for the
// suite, and the tests only read them, so none can disturb another.
class ShippedRecipes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        auto recipes = RecipeReader::readFolder(kSoundsFolder, error);
        ASSERT_TRUE(recipes) << error;
        recipes_ = new std::vector<SoundRecipe>(std::move(*recipes));
        // Needs `recipes_` to be filled first, and the tests rely on renderAll keeping its order.
        clips_ = new std::vector<AudioClip>(Synth().renderAll(*recipes_));
    }
    static void TearDownTestSuite() {
        delete recipes_;
        delete clips_;
    }
    static std::vector<SoundRecipe>* recipes_;
    static std::vector<AudioClip>* clips_;
};

std::vector<SoundRecipe>* ShippedRecipes::recipes_ = nullptr;
std::vector<AudioClip>* ShippedRecipes::clips_ = nullptr;

// Checks one direction only: each listed name needs a recipe, while extra recipes are accepted.
TEST_F(ShippedRecipes, CoverEverySourceOfTheSoundBoard) {
    std::set<std::string> names;
    for (const SoundRecipe& r : *recipes_) names.insert(r.name);
    for (const char* source : {"introMusic", "inGameMusic", "pauseMusic", "gameOverMusic", "winMusic", "cashe", "coin",
                               "comboMagic", "fallingFrame", "ticking", "buttonSFX", "shoot", "collide_0",
                               "collide_1", "collide_2", "spawn_0", "spawn_1", "spawn_2", "frameCollision",
                               "disappear", "gamestart"}) {
        EXPECT_TRUE(names.count(source)) << "no recipe for " << source;
    }
}

TEST_F(ShippedRecipes, RenderToTheirStatedLengthAtTheirPeakWithoutClipping) {
    ASSERT_EQ(recipes_->size(), clips_->size());
    for (std::size_t i = 0; i < recipes_->size(); ++i) {
        const SoundRecipe& recipe = (*recipes_)[i];
        const AudioClip& clip = (*clips_)[i];
        SCOPED_TRACE(recipe.name);
        // Allows one frame of difference, since a stated length need not be a whole number of
        // frames.
        EXPECT_NEAR(clip.durationSeconds(), recipe.duration, 1.0 / kAudioSampleRate);
        // describe() gives the frame count without rendering; if it differed, a backend working
        // from timing alone would end the clip at another moment than the real one.
        EXPECT_EQ(clip.frames, Synth::describe(recipe).frames) << "timing-only clip disagrees with the real one";
        // Samples are interleaved, one float per channel in each frame, so a stereo clip holds
        // twice as many floats as frames.
        ASSERT_EQ(clip.samples.size(), clip.frames * static_cast<std::size_t>(recipe.channels));

        const ClipLevels levels = measureLevels(clip);
        EXPECT_TRUE(levels.finite);
        EXPECT_LE(levels.peak, 1.0);
        // The loudest sample has to match the recipe's own target: at -6 dB, for instance, it
        // would be near 0.5.
        EXPECT_NEAR(amplitudeToDb(levels.peak), recipe.peakDb, 0.05);
        // Not silent, and not a wall of sound either: effects and tunes sit well below their peak.
        EXPECT_GT(amplitudeToDb(levels.rms), recipe.peakDb - 40.0);
        // A steady sine has an RMS about 3.01 dB below its peak and just passes; a square wave,
        // whose RMS equals its peak, would fail.
        EXPECT_LT(amplitudeToDb(levels.rms), recipe.peakDb - 3.0);
        // The samples should balance around zero; a constant offset uses up headroom without being
        // heard.
        EXPECT_LT(levels.dcOffset, 0.01);
    }
}

TEST_F(ShippedRecipes, EffectsAreShortAndOneShotsEndInSilence) {
    for (std::size_t i = 0; i < recipes_->size(); ++i) {
        const SoundRecipe& recipe = (*recipes_)[i];
        SCOPED_TRACE(recipe.name);
        // The two-second limit is for effects played once; music and loops may run longer.
        if (!recipe.music && !recipe.loop) {
            EXPECT_LE(recipe.duration, 2.0);
        }
        // A loop runs from its last frame into its first, so it need not end at zero.
        if (recipe.loop) continue;
        const AudioClip& clip = (*clips_)[i];
        // Walks back over the last frame, one sample per channel. It must be exactly zero, because
        // a clip that stops at another value can click.
        for (int c = 0; c < clip.channels; ++c) EXPECT_EQ(clip.samples[clip.samples.size() - 1 - c], 0.0f);
    }
}

TEST_F(ShippedRecipes, MusicStaysInItsDeclaredKey) {
    for (const SoundRecipe& recipe : *recipes_) {
        // Effects without a music part declare no key, so there is nothing to hold them to.
        if (!recipe.music) continue;
        for (const MusicTrack& track : recipe.music->tracks) {
            for (const NoteEvent& event : track.events) {
                // An event can carry several notes, as in a chord, and each must be in the scale.
                // The failure text names track and beat so that the wrong note can be found in its
                // recipe.
                for (const int note : event.midiNotes) {
                    EXPECT_TRUE(recipe.music->scale.contains(note))
                        << recipe.name << " track " << track.name << " beat " << event.beat << ": MIDI " << note
                        << " is outside " << recipe.music->keyName << " " << recipe.music->modeName;
                }
            }
        }
    }
}

// The loop flag is checked both ways, so a recipe outside `loops` must not loop. The tune list is
// checked one way only: a recipe not named there may still be music. A missing tune goes unnoticed
// here, but the sound board test above catches it.
TEST_F(ShippedRecipes, TheFiveTunesAreMusicAndOnlyBackgroundsLoop) {
    const std::set<std::string> tunes{"introMusic", "inGameMusic", "pauseMusic", "gameOverMusic", "winMusic"};
    // Not the same set as the tunes: "ticking" loops without being one, and the game-over and win
    // tunes play once.
    const std::set<std::string> loops{"introMusic", "inGameMusic", "pauseMusic", "ticking"};
    for (const SoundRecipe& recipe : *recipes_) {
        if (tunes.count(recipe.name)) {
            EXPECT_TRUE(recipe.music) << recipe.name << " should be written as music";
        }
        EXPECT_EQ(recipe.loop, loops.count(recipe.name) == 1) << recipe.name;
    }
}

} // namespace
} // namespace polyx
