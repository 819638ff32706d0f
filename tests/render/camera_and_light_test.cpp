// The default board camera, the world-to-screen projection, the sun's shadow box and the kind
// colours.

#include "platform/render/camera_math.h"
#include "platform/render/light_space.h"
#include "platform/render/palette.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace polyx {
namespace {

TEST(BoardCamera, SeesTheWholeBoardFromAboveTheNearEdge) {
    const glm::vec2 screen(540.0f, 960.0f);
    const CameraView camera = MakeBoardCamera(screen);
    EXPECT_GT(camera.position.y, 5.0f);
    EXPECT_GT(camera.position.z, 7.0f) << "behind the near edge";
    for (const glm::vec3 corner : {glm::vec3(-5, 0, -7), glm::vec3(5, 0, -7), glm::vec3(-5, 0, 7), glm::vec3(5, 0, 7)}) {
        const glm::vec3 p = WorldToScreen(camera, corner, screen);
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, screen.x);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, screen.y);
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
    }
    // The near edge is lower on screen and wider than the far edge.
    const glm::vec3 nearL = WorldToScreen(camera, {-5, 0, 7}, screen), nearR = WorldToScreen(camera, {5, 0, 7}, screen);
    const glm::vec3 farL = WorldToScreen(camera, {-5, 0, -7}, screen), farR = WorldToScreen(camera, {5, 0, -7}, screen);
    EXPECT_LT(nearL.y, farL.y);
    EXPECT_GT(nearR.x - nearL.x, farR.x - farL.x);
    // Screen origin at the lower left: +x world goes right.
    EXPECT_GT(WorldToScreen(camera, {1, 0, 0}, screen).x, WorldToScreen(camera, {-1, 0, 0}, screen).x);
}

TEST(SunView, EnclosesEveryCasterAndReachesTheFloorBehindThem) {
    std::vector<MeshDraw> meshes;
    meshes.push_back({"Plane", glm::scale(glm::mat4(1.0f), glm::vec3(10, 1, 14))});
    meshes.push_back({"Cube", glm::translate(glm::mat4(1.0f), glm::vec3(4.5f, 0.5f, -6.5f))});
    meshes.push_back({"Sphere", glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f, 3.0f, 1.0f))});
    // The wide floor under the board receives but casts nothing: it must not widen the map.
    MeshDraw floor{"Plane", glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, -0.6f, 0)), glm::vec3(80, 1, 80))};
    floor.castShadow = false;
    meshes.push_back(floor);
    for (const glm::vec3 dir : {glm::vec3(-0.45f, -1.0f, -0.55f), glm::vec3(0, -1, 0), glm::vec3(-1, -0.2f, 0)}) {
        float texel = 0.0f;
        const glm::mat4 sun = FitLightViewProjection(meshes, dir, 1024, texel);
        EXPECT_GT(texel, 0.0f);
        EXPECT_LT(texel, 0.03f);
        for (const MeshDraw& m : meshes)
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 p((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
                const glm::vec4 clip = sun * m.model * glm::vec4(p, 1.0f);
                if (m.castShadow)
                    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(clip[k] / clip.w), 1.0f) << m.mesh;
                else
                    EXPECT_LE(clip.z / clip.w, 1.0f) << "the floor lies within the depth range";
            }
        // The floor under the board's middle lies in the map, so the board's casters shadow it.
        const glm::vec4 under = sun * glm::vec4(0.0f, -0.6f, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(under[k] / under.w), 1.0f);
    }
    float texel = 1.0f;
    EXPECT_EQ(FitLightViewProjection({}, glm::vec3(0, -1, 0), 1024, texel), glm::mat4(1.0f));
    EXPECT_EQ(FitLightViewProjection({floor}, glm::vec3(0, -1, 0), 1024, texel), glm::mat4(1.0f));
}

TEST(Palette, KindsByPrefixAndDistinct) {
    EXPECT_EQ(palette::KindColour("Cube"), palette::Cube);
    EXPECT_EQ(palette::KindColour("Cub 17"), palette::Cube);
    EXPECT_EQ(palette::KindColour("Diamond(Clone)"), palette::Diamond);
    EXPECT_EQ(palette::KindColour("Teapot"), glm::vec4(1.0f));
    EXPECT_EQ(palette::KindColour(""), glm::vec4(1.0f));
    const glm::vec4 all[6] = {palette::Cube, palette::Cone, palette::Sphere, palette::Cylinder, palette::Capsule, palette::Diamond};
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) EXPECT_GT(glm::length(all[i] - all[j]), 0.2f) << i << " vs " << j;
}

}  // namespace
}  // namespace polyx
