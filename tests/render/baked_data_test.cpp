// The baked files that spare a start its slowest work (glyph atlas, icon atlas): what a reader
// takes is exactly what baking gives, and a stale, damaged or foreign file is never taken.

#include "platform/render/font.h"
#include "platform/render/icon_atlas.h"
#include "platform/storage/baked_file.h"
#include "progress/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace polyx {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

TEST(BakedFile, TakesOnlyAWholeFileOfItsOwnIdAndInputs) {
    const BakedId id{"font-atlas", 3, 0x1234abcdULL};
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const std::vector<std::uint8_t> good = WrapBaked(id, payload);
    const auto intact = UnwrapBaked(id, good);
    ASSERT_TRUE(intact);
    EXPECT_EQ(std::vector<std::uint8_t>(intact->begin(), intact->end()), payload);

    struct Case {
        const char* what;
        BakedId id;                  // asked for
        std::vector<std::uint8_t> file;
    };
    auto flipped = [&](std::size_t at) { auto f = good; f[at] ^= 0x40; return f; };
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
    auto padded = good;
    padded.push_back(0);
    const std::size_t payloadAt = good.size() - 8 - payload.size();
    const Case cases[] = {
        {"a payload byte changed", id, flipped(payloadAt + 5)},
        {"the checksum changed", id, flipped(good.size() - 1)},
        {"the magic changed", id, flipped(0)},
        {"one byte short", id, cut},
        {"one byte long", id, padded},
        {"empty", id, {}},
        {"made from other inputs", {id.kind, id.version, id.key + 1}, good},
        {"of an older format", {id.kind, id.version + 1, id.key}, good},
        {"of another kind", {"sounds", id.version, id.key}, good},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(UnwrapBaked(c.id, c.file, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(BakedFile, TheFirstPlaceHoldingAGoodCopyWins) {
    TempFolder built, cache;
    const BakedId id{"sounds", 1, 7};
    std::string error;
    ASSERT_TRUE(StoreBaked(cache.path(), "x.bin", id, std::vector<std::uint8_t>{2, 2}, error)) << error;
    // A damaged copy in the build's folder is passed over for the cache's good one...
    auto damaged = WrapBaked(id, std::vector<std::uint8_t>{1, 1});
    damaged[damaged.size() - 3] ^= 1;
    WriteBytes(built / "/x.bin", damaged);
    const BakedPlaces places{{built.path()}, cache.path()};
    auto found = FindBaked(places, "x.bin", id);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::vector<std::uint8_t>(found->bytes.begin(), found->bytes.end()), (std::vector<std::uint8_t>{2, 2}));
    // ...and a good one there wins over the cache.
    WriteBytes(built / "/x.bin", WrapBaked(id, std::vector<std::uint8_t>{1, 1}));
    found = FindBaked(places, "x.bin", id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes[0], 1);
    EXPECT_FALSE(FindBaked(places, "other.bin", id));
}

void ExpectSameAtlas(const Font& a, const Font& b) {
    ASSERT_EQ(a.AtlasWidth(), b.AtlasWidth());
    ASSERT_EQ(a.AtlasHeight(), b.AtlasHeight());
    EXPECT_TRUE(a.AtlasPixels() == b.AtlasPixels());
    for (FontFace face : {FontFace::Bold, FontFace::Regular}) {
        for (char32_t c : {U'A', U'g', U'?', U'0', U'\u00e9', U'\u2022', U'\u4e00'}) {
            const Font::Glyph &ga = a.Find(face, c), &gb = b.Find(face, c);
            EXPECT_EQ(ga.uvMin, gb.uvMin);
            EXPECT_EQ(ga.uvMax, gb.uvMax);
            EXPECT_EQ(ga.offset, gb.offset);
            EXPECT_EQ(ga.size, gb.size);
            EXPECT_EQ(ga.advance, gb.advance);
        }
    }
}

TEST(GlyphAtlas, CachedAtFirstStartThenReadBackAsBaked) {
    TempFolder data;
    const BakedPlaces places{{}, data.path() + "/cache"};
    const Font fresh(FontFiles::Default(), places);
    EXPECT_FALSE(fresh.AtlasWasLoaded());
    const std::string file = places.cache + "/" + Font::kAtlasFile;
    ASSERT_TRUE(std::filesystem::exists(file));

    const Font again(FontFiles::Default(), places);
    EXPECT_TRUE(again.AtlasWasLoaded());
    ExpectSameAtlas(fresh, again);

    // A damaged cache is baked again and replaced by a good one.
    auto bytes = ReadBytes(file);
    bytes[bytes.size() / 2] ^= 0x10;
    WriteBytes(file, bytes);
    const Font rebaked(FontFiles::Default(), places);
    EXPECT_FALSE(rebaked.AtlasWasLoaded());
    ExpectSameAtlas(fresh, rebaked);
    EXPECT_TRUE(Font(FontFiles::Default(), places).AtlasWasLoaded());

    // Other faces are other inputs: the cache of these ones is not theirs.
    const FontFiles swapped{FontFiles::Default().regular, FontFiles::Default().bold};
    EXPECT_FALSE(Font(swapped, places).AtlasWasLoaded());
}

// The build bakes its files with the game's own code: what it baked must be what the game
// would make now, or the build's baked folder is stale.
TEST(BakedByTheBuild, GlyphAndIconAtlasesMatchAFreshBake) {
    const BakedPlaces built{BakedPlaces::Default({}).readOnly, {}};
    const Font baked(FontFiles::Default(), built);
    const IconAtlas icons(built);
    if (!baked.AtlasWasLoaded() && !icons.WasLoaded()) GTEST_SKIP() << "this build baked nothing";
    EXPECT_TRUE(baked.AtlasWasLoaded());
    EXPECT_TRUE(icons.WasLoaded());
    ExpectSameAtlas(baked, Font(FontFiles::Default()));
    const IconAtlas drawn;
    EXPECT_FALSE(drawn.WasLoaded());
    EXPECT_TRUE(icons.Pixels() == drawn.Pixels());
}

}  // namespace
}  // namespace polyx
