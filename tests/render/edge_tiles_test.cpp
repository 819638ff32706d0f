// Where the edge filter goes: around compact meshes, along the edges of boxes and planes however
// large they are on screen, and everywhere when a mesh reaches behind the eye. The rects must
// cover exactly the marked tiles, each once.

#include "platform/render/camera_math.h"
#include "platform/render/edge_tiles.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace polyx {
namespace {

const glm::ivec2 kScreen(540, 960);

glm::mat4 BoardViewProjection() {
    const CameraView camera = MakeBoardCamera(glm::vec2(kScreen));
    return camera.projection * camera.view;
}

glm::vec2 ToScreen(glm::vec3 world) {
    const glm::vec4 clip = BoardViewProjection() * glm::vec4(world, 1.0f);
    return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(kScreen);
}

// Pixel coverage of the rects: how many rects hold each pixel.
std::vector<int> Coverage(const std::vector<glm::ivec4>& rects) {
    std::vector<int> cover(static_cast<std::size_t>(kScreen.x * kScreen.y), 0);
    for (const glm::ivec4& r : rects) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.z, kScreen.x);
        EXPECT_LE(r.y + r.w, kScreen.y);
        for (int y = r.y; y < r.y + r.w; ++y)
            for (int x = r.x; x < r.x + r.z; ++x) ++cover[static_cast<std::size_t>(y * kScreen.x + x)];
    }
    return cover;
}

int At(const std::vector<int>& cover, glm::vec2 p) {
    return cover[static_cast<std::size_t>(static_cast<int>(p.y) * kScreen.x + static_cast<int>(p.x))];
}

TEST(EdgeTiles, ShapesAreCoveredAndTheOpenBoardIsNot) {
    EdgeTiles tiles;
    tiles.Begin(kScreen, BoardViewProjection());
    const glm::vec3 shape(-2.0f, 0.5f, 1.0f);
    tiles.AddSolid(glm::scale(glm::translate(glm::mat4(1.0f), shape), glm::vec3(0.8f)));
    const std::vector<int> cover = Coverage(tiles.Rects());
    for (const int c : cover) ASSERT_LE(c, 1) << "a pixel is filtered twice";
    // The whole outline, with the filter's reach around it.
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 corner = shape + 0.4f * glm::vec3((c & 1) ? 1 : -1, (c & 2) ? 1 : -1, (c & 4) ? 1 : -1);
        const glm::vec2 p = ToScreen(corner);
        for (const glm::vec2 off : {glm::vec2(EdgeTiles::kMargin, 0.0f), glm::vec2(-EdgeTiles::kMargin, 0.0f),
                                    glm::vec2(0.0f, EdgeTiles::kMargin), glm::vec2(0.0f, -EdgeTiles::kMargin)})
            EXPECT_EQ(At(cover, p + off * 0.99f), 1) << "corner " << c;
    }
    EXPECT_EQ(At(cover, ToScreen(glm::vec3(2.0f, 0.0f, 1.0f))), 0) << "open board two units away";
}

TEST(EdgeTiles, BoxesAndPlanesAreMarkedAlongTheirEdgesOnly) {
    EdgeTiles tiles;
    tiles.Begin(kScreen, BoardViewProjection());
    // The board and a long wall along its right side.
    tiles.AddBoxEdges(glm::scale(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 14.0f)));
    tiles.AddBoxEdges(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(5.2f, 0.3f, 0.0f)), glm::vec3(0.4f, 0.6f, 14.0f)));
    const std::vector<int> cover = Coverage(tiles.Rects());
    for (const int c : cover) ASSERT_LE(c, 1);
    EXPECT_EQ(At(cover, ToScreen({-5.0f, 0.0f, 3.0f})), 1) << "the board's left edge";
    EXPECT_EQ(At(cover, ToScreen({0.0f, 0.0f, 7.0f})), 1) << "the board's near edge";
    EXPECT_EQ(At(cover, ToScreen({5.0f, 0.6f, -2.0f})), 1) << "the wall's inner top edge";
    EXPECT_EQ(At(cover, ToScreen({0.0f, 0.0f, 0.0f})), 0) << "the board's middle";
    int marked = 0;
    for (const int c : cover) marked += c;
    EXPECT_LT(marked, kScreen.x * kScreen.y / 4) << "the box's whole outline was marked";
}

// The board's marks are kept from one frame to the next; a frame started from them holds them
// and its own shapes' marks, not the last frame's shapes'.
TEST(EdgeTiles, AFrameStartedFromKeptMarksEqualsOneMadeAfresh) {
    const glm::mat4 board = glm::scale(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 14.0f));
    const glm::mat4 before = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f, 0.5f, 1.0f)), glm::vec3(0.8f));
    const glm::mat4 after = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(2.5f, 0.5f, -3.0f)), glm::vec3(0.8f));
    EdgeTiles kept;
    kept.Begin(kScreen, BoardViewProjection());
    kept.AddBoxEdges(board);
    kept.Keep();
    kept.AddSolid(before);
    const std::vector<glm::ivec4> first = kept.Rects();
    kept.BeginFromKept();
    kept.AddSolid(after);
    EdgeTiles fresh;
    fresh.Begin(kScreen, BoardViewProjection());
    fresh.AddBoxEdges(board);
    fresh.AddSolid(after);
    EXPECT_EQ(kept.Rects(), fresh.Rects());
    EXPECT_NE(kept.Rects(), first) << "the shape moved";
}

TEST(EdgeTiles, AMeshBehindTheEyeMarksEverything) {
    EdgeTiles tiles;
    tiles.Begin(kScreen, BoardViewProjection());
    tiles.AddSolid(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 21.0f, 14.0f)), glm::vec3(3.0f)));
    const std::vector<glm::ivec4>& rects = tiles.Rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], glm::ivec4(0, 0, kScreen.x, kScreen.y));
    // The next frame starts empty again.
    tiles.Begin(kScreen, BoardViewProjection());
    EXPECT_TRUE(tiles.Rects().empty());
}

}  // namespace
}  // namespace polyx
