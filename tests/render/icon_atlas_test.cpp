// The icons drawn in code: every name is there, each is a real drawing, and switch pairs differ.

#include "platform/render/icon_atlas.h"
#include "platform/render/palette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace polyx {
namespace {

// The atlas is built on the first call and then shared by both tests, which read it through a
// const reference.
const IconAtlas& Atlas() {
    static const IconAtlas atlas;
    return atlas;
}

// Gives the share of pixels whose alpha, the fourth byte of four, is above 127: 32 such pixels out
// of 64 give 0.5. An empty vector would divide zero by zero, so the caller asserts the size first.
float Coverage(const std::vector<std::uint8_t>& px) {
    int opaque = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) opaque += px[i] > 127;
    return static_cast<float>(opaque) / static_cast<float>(px.size() / 4);
}

TEST(Icons, EveryNameIsADrawingOfItsOwn) {
    const auto& names = IconAtlas::Names();
    const char* required[] = {"music_on", "music_off", "sound_on", "sound_off", "rotate_unlocked", "rotate_locked",
                              "pause", "play", "restart", "next", "back", "share", "kind_cube", "kind_cone",
                              "kind_sphere", "kind_cylinder", "kind_capsule", "kind_diamond", "star", "trophy", "coin"};
    // The atlas may hold more names than this list; the loop below goes through all that it
    // reports.
    for (const char* name : required) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    std::vector<std::vector<std::uint8_t>> seen;
    for (const std::string& name : names) {
        const auto px = Atlas().IconPixels(name);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(IconAtlas::kCell * IconAtlas::kCell * 4)) << name;
        const float c = Coverage(px);
        EXPECT_GT(c, 0.05f) << name << " is nearly empty";
        EXPECT_LT(c, 0.9f) << name << " fills its whole cell";
        // Whole pixel vectors are compared, so two names that lead to the same drawing fail here.
        for (const auto& other : seen) EXPECT_NE(px, other) << name << " repeats an earlier icon";
        seen.push_back(px);
        // Premultiplied: no channel exceeds alpha.
        for (std::size_t i = 0; i < px.size(); i += 4)
            ASSERT_LE(std::max({px[i], px[i + 1], px[i + 2]}), px[i + 3]) << name;
    }
    // An unknown name must be reported by a false return or an empty vector, not answered with
    // some other icon's pixels.
    glm::vec4 uv;
    EXPECT_FALSE(Atlas().Find("teapot", uv));
    EXPECT_TRUE(Atlas().IconPixels("teapot").empty());
}

TEST(Icons, KindIconsCarryTheirKindColourAndSwitchIconsAreWhite) {
    const char* kinds[6] = {"cube", "cone", "sphere", "cylinder", "capsule", "diamond"};
    const char* meshes[6] = {"Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};
    for (int k = 0; k < 6; ++k) {
        const auto px = Atlas().IconPixels(std::string("kind_") + kinds[k]);
        glm::vec3 sum(0.0f);
        // With premultiplied colours, transparent pixels add nothing and soft edges count by their
        // alpha, so the sum needs no weighting.
        for (std::size_t i = 0; i < px.size(); i += 4) sum += glm::vec3(px[i], px[i + 1], px[i + 2]);
        // The icon's average colour points closest to its own kind's palette colour.
        int best = -1;
        float bestDistance = 1e9f;
        for (int j = 0; j < 6; ++j) {
            // Normalizing both sides compares hue and saturation without the effect of icon area
            // or brightness. A wholly black icon gives NaN, no comparison succeeds, best stays -1
            // and the check fails.
            const float d = glm::length(glm::normalize(sum) - glm::normalize(glm::vec3(palette::KindColour(meshes[j]))));
            if (d < bestDistance) { bestDistance = d; best = j; }
        }
        EXPECT_EQ(best, k) << kinds[k];
    }
    for (const char* name : {"music_on", "sound_off", "pause", "rotate_locked"}) {
        const auto px = Atlas().IconPixels(name);
        // White premultiplied by alpha has all channels equal to it: a half-covered edge pixel is
        // 128, 128, 128, 128.
        for (std::size_t i = 0; i < px.size(); i += 4)
            ASSERT_TRUE(px[i] == px[i + 3] && px[i + 1] == px[i + 3] && px[i + 2] == px[i + 3]) << name << " is not white";
    }
}

}  // namespace
}  // namespace polyx
