// The procedural meshes: sound triangles, outward faces, the sizes the scene relies on, and a
// diamond that is a faceted gem rather than a ball.

#include "platform/render/procedural_meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace polyx {
namespace {

// Volume enclosed by a closed mesh (positive when its faces wind outward).
float SignedVolume(const MeshData& m) {
    double v = 0.0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                        c = m.vertices[m.indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

class EveryMesh : public ::testing::TestWithParam<std::tuple<std::string, MeshDetail>> {};

TEST_P(EveryMesh, IsSoundFitsTheUnitBoxAndFacesOutward) {
    const auto& [name, detail] = GetParam();
    const MeshData m = BuildProceduralMesh(name, detail);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (const MeshVertex& v : m.vertices) {
        for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(v.position[k]), 0.5f + 1e-4f) << name;
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
    }
    // The drawn side of every triangle is the side its normals point to (back faces are culled).
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(n) < 1e-7f) continue;
        ASSERT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0.0f) << name << " triangle " << i / 3 << " winds inward";
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, EveryMesh,
                         ::testing::Combine(::testing::ValuesIn(ProceduralMeshNames()),
                                            ::testing::Values(MeshDetail::Full, MeshDetail::Coarse)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + (std::get<1>(info.param) == MeshDetail::Full ? "Full" : "Coarse");
                         });

TEST(Meshes, ClosedShapesEncloseTheirVolume) {
    const float pi = 3.14159265f;
    struct Case { const char* name; float volume; float tolerance; };
    const Case cases[] = {
        {"Cube", 1.0f, 0.03f},                                      // bevels shave a little
        {"Sphere", 4.0f / 3.0f * pi * 0.125f, 0.05f},
        {"Cylinder", pi * 0.25f, 0.04f},
        {"Cone", pi * 0.25f / 3.0f, 0.05f},
        {"Capsule", pi * 0.09f * 0.4f + 4.0f / 3.0f * pi * 0.027f, 0.06f},
        {"Box", 1.0f, 0.02f},
    };
    for (const Case& c : cases) {
        for (const MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse}) {
            const float v = SignedVolume(BuildProceduralMesh(c.name, detail));
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance * (detail == MeshDetail::Coarse ? 3.0f : 1.0f)) << c.name;
        }
    }
}

TEST(Meshes, DiamondIsAFlatShadedGem) {
    const MeshData m = BuildDiamond();
    EXPECT_GT(SignedVolume(m), 0.05f);
    std::set<std::tuple<int, int, int>> facets;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 n = m.vertices[m.indices[i]].normal;
        // Flat shading: all three corners carry the facet's own normal.
        EXPECT_EQ(m.vertices[m.indices[i + 1]].normal, n);
        EXPECT_EQ(m.vertices[m.indices[i + 2]].normal, n);
        facets.insert({static_cast<int>(std::lround(n.x * 100)), static_cast<int>(std::lround(n.y * 100)),
                       static_cast<int>(std::lround(n.z * 100))});
    }
    EXPECT_GE(facets.size(), 60u) << "too few facets for a brilliant cut";
    // A table on top (a facet facing straight up) and a point at the bottom.
    EXPECT_TRUE(facets.count({0, 100, 0}));
    float lowest = 1.0f;
    for (const MeshVertex& v : m.vertices) lowest = std::min(lowest, v.position.y);
    EXPECT_FLOAT_EQ(lowest, -0.5f);
}

TEST(Meshes, UnknownNameIsEmpty) {
    EXPECT_TRUE(BuildProceduralMesh("Teapot").indices.empty());
}

}  // namespace
}  // namespace polyx
