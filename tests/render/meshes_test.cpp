// The procedural meshes: sound triangles, outward faces, the sizes the scene relies on, and a
// diamond that is a faceted gem rather than a ball.

#include "platform/render/procedural_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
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
                                            ::testing::Values(MeshDetail::Full, MeshDetail::Small, MeshDetail::Coarse)),
                         [](const auto& info) {
                             const MeshDetail d = std::get<1>(info.param);
                             return std::get<0>(info.param) + (d == MeshDetail::Full ? "Full" : d == MeshDetail::Small ? "Small" : "Coarse");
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
        for (const MeshDetail detail : {MeshDetail::Full, MeshDetail::Small, MeshDetail::Coarse}) {
            const float v = SignedVolume(BuildProceduralMesh(c.name, detail));
            const float slack = detail == MeshDetail::Coarse ? 3.0f : detail == MeshDetail::Small ? 2.0f : 1.0f;
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance * slack) << c.name;
        }
    }
}

// How far, in pixels, the sphere's outline falls inside the true sphere when drawn `pixels` across:
// the deepest point of any triangle (its centroid) below the surface.
float SphereOutlineError(MeshDetail detail, float pixels) {
    const MeshData m = BuildSphere(detail);
    float deepest = 0.0f;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 c = (m.vertices[m.indices[i]].position + m.vertices[m.indices[i + 1]].position +
                             m.vertices[m.indices[i + 2]].position) / 3.0f;
        deepest = std::max(deepest, 0.5f - glm::length(c));
    }
    return deepest * pixels;
}

TEST(Meshes, ASmallSphereLooksAsRoundAsAFullOneTwiceItsSize) {
    // Small meshes are drawn up to kSmallMeshPixels across; full ones at twice that on a large
    // screen. The small one must not look more faceted at its largest than the full one does.
    const float small = SphereOutlineError(MeshDetail::Small, kSmallMeshPixels);
    const float full = SphereOutlineError(MeshDetail::Full, 2.0f * kSmallMeshPixels);
    EXPECT_LE(small, full * 1.05f);
    // And it is lighter: that is what it is for.
    for (const char* name : {"Sphere", "Capsule", "Cylinder", "Cone"})
        EXPECT_LT(BuildProceduralMesh(name, MeshDetail::Small).indices.size(), BuildProceduralMesh(name).indices.size())
            << name;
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
