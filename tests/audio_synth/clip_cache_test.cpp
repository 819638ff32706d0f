// The synthesised sounds kept as a baked file: read back, every clip plays exactly what its fresh
// synthesis plays, and a changed recipe is synthesised again rather than read stale.
#include "platform/audio/clip_cache.h"
#include "platform/audio/recipe_reader.h"
#include "platform/audio/synth.h"
#include "progress/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace polyx {
namespace {

// The sounds come from the source tree, whose path the build passes in as a macro.
const std::filesystem::path kSounds = std::filesystem::path(POLYX_SOURCE_ASSETS) / "sounds";

// A folder that cannot be read marks the test as failed but still yields an empty list, so the
// caller runs on without dereferencing an empty result.
std::vector<SoundRecipe> Read(const std::filesystem::path& folder) {
    std::string error;
    auto recipes = RecipeReader::readFolder(folder, error);
    EXPECT_TRUE(recipes) << error;
    return recipes ? std::move(*recipes) : std::vector<SoundRecipe>{};
}

void ExpectPlaysAlike(const std::vector<AudioClip>& a, const std::vector<AudioClip>& b) {
    // Guards the indexing of `b` below. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].channels, b[i].channels);
        EXPECT_EQ(a[i].frames, b[i].frames);
        EXPECT_EQ(a[i].loop, b[i].loop);
        // As the (stereo) device plays them.
        EXPECT_TRUE(toInt16(a[i], 2) == toInt16(b[i], 2)) << a[i].name;
    }
}

TEST(ClipCache, FirstStartSynthesisesAndStoresLaterStartsReadTheSameSound) {
    test::TempFolder data;
    const std::vector<SoundRecipe> recipes = Read(kSounds);
    const std::uint64_t key = RecipeFolderKey(kSounds);
    // Only the cache folder is named here; the read-only place stays blank.
    const BakedPlaces places{{}, data.path() + "/cache"};
    // Starts at the opposite of what is expected, so a call that never writes the flag fails the
    // check.
    bool loaded = true;
    const std::vector<AudioClip> fresh = BakedClips(recipes, key, places, &loaded);
    EXPECT_FALSE(loaded);
    ASSERT_TRUE(std::filesystem::exists(places.cache + "/" + kClipsFile));
    const std::vector<AudioClip> read = BakedClips(recipes, key, places, &loaded);
    EXPECT_TRUE(loaded);
    ExpectPlaysAlike(fresh, read);

    // Damage: synthesised again, and the cache made good.
    const std::string file = places.cache + "/" + kClipsFile;
    auto bytes = test::ReadBytes(file);
    // Flipping one bit a third of the way in keeps the file size unchanged, so only a check of the
    // content can notice the damage.
    bytes[bytes.size() / 3] ^= 0x01;
    test::WriteBytes(file, bytes);
    ExpectPlaysAlike(fresh, BakedClips(recipes, key, places, &loaded));
    EXPECT_FALSE(loaded);
    // The clips are dropped on purpose: the flag alone shows that the call before it rewrote the
    // damaged file.
    BakedClips(recipes, key, places, &loaded);
    EXPECT_TRUE(loaded);
}

// Works on a copy so that the edit never touches the source assets. The three calls should store,
// miss because of the edit, and then hit what the second call stored.
TEST(ClipCache, AnEditedRecipeIsSynthesisedAgain) {
    test::TempFolder copy, data;
    for (const auto& entry : std::filesystem::directory_iterator(kSounds))
        std::filesystem::copy_file(entry.path(), copy.path() / entry.path().filename());
    const BakedPlaces places{{}, data.path()};
    bool loaded = true;
    // Recipes and key are both taken from the folder again for each call, so they describe the
    // same state of the files.
    BakedClips(Read(copy.path()), RecipeFolderKey(copy.path()), places, &loaded);
    EXPECT_FALSE(loaded);
    // Same meaning, other bytes: the key follows the files, so this counts as an edit.
    { std::ofstream(copy.path() + "/coin.json", std::ios::app) << "\n"; }
    EXPECT_NE(RecipeFolderKey(copy.path()), RecipeFolderKey(kSounds));
    BakedClips(Read(copy.path()), RecipeFolderKey(copy.path()), places, &loaded);
    EXPECT_FALSE(loaded);
    BakedClips(Read(copy.path()), RecipeFolderKey(copy.path()), places, &loaded);
    EXPECT_TRUE(loaded);
}

// Tests the payload check by itself, without a key or a file: the clips must fit the recipes they
// are read for.
TEST(ClipCache, ABakedFileOfOtherRecipesIsNotTaken) {
    test::TempFolder data;
    const std::vector<SoundRecipe> recipes = Read(kSounds);
    std::vector<AudioClip> clips = Synth().renderAll(recipes);
    EXPECT_TRUE(ClipsFromPayload(ClipsPayload(clips), recipes));
    // Without the first recipe there is one clip too many, and each remaining recipe would sit
    // beside the wrong clip.
    std::vector<SoundRecipe> fewer(recipes.begin() + 1, recipes.end());
    EXPECT_FALSE(ClipsFromPayload(ClipsPayload(clips), fewer));
    // One frame longer, as a clip of another recipe would be.
  clips[2].samples.resize(clips[2].samples.size() + static_cast<std::size_t>(clips[2].channels), 0.f);
  // Samples and frame count grow together, by one value per channel and one frame, so the clip
  // still agrees with itself and only a comparison with its recipe can refuse it.
  clips[2].frames += 1;
    EXPECT_FALSE(ClipsFromPayload(ClipsPayload(clips), recipes));
}

TEST(BakedByTheBuild, SoundsMatchAFreshSynthesis) {
    const std::vector<SoundRecipe> recipes = Read(kSounds);
    bool loaded = false;
    // Only the build's read-only place is given, so a cache left by an earlier run is not what
    // gets compared.
    const BakedPlaces built{BakedPlaces::Default({}).readOnly, {}};
    const std::vector<AudioClip> baked = BakedClips(recipes, RecipeFolderKey(kSounds), built, &loaded);
    // When nothing was loaded, BakedClips has synthesised the clips itself, and the comparison
    // would set synthesis against synthesis.
    if (!loaded) GTEST_SKIP() << "this build baked no sounds";
    ExpectPlaysAlike(baked, Synth().renderAll(recipes));
}

}  // namespace
}  // namespace polyx
