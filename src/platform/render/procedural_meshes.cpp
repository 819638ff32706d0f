#include "platform/render/procedural_meshes.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace polyx {
namespace {

constexpr float kPi = glm::pi<float>();

// One point of a lathe profile: radius and height, with the outward normal in the same plane.
struct ProfilePoint {
    glm::vec2 position;  // (radius, y), radius >= 0
    glm::vec2 normal;    // (radial, y), unit length
};

// Revolves a profile (ordered from the bottom of the outer surface to its top) about the y axis.
// A hard edge is two consecutive points at the same place with different normals.
MeshData Lathe(const std::vector<ProfilePoint>& profile, int segments) {
    MeshData mesh;
    const int columns = segments + 1;
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s < columns; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float sn = std::sin(theta), cs = std::cos(theta);
            mesh.AddVertex(glm::vec3(p.position.x * sn, p.position.y, p.position.x * cs),
                           glm::normalize(glm::vec3(p.normal.x * sn, p.normal.y, p.normal.x * cs)));
        }
    }
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
        if (profile[k].position == profile[k + 1].position) continue;  // hard edge: no faces between copies
        const bool bottomIsPole = profile[k].position.x == 0.0f;
        const bool topIsPole = profile[k + 1].position.x == 0.0f;
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint32_t>(k * columns + s);
            const auto b = a + 1;
            const auto c = static_cast<std::uint32_t>((k + 1) * columns + s + 1);
            const auto d = c - 1;
            if (!bottomIsPole) mesh.AddTriangle(a, b, c);
            if (!topIsPole) mesh.AddTriangle(a, c, d);
        }
    }
    return mesh;
}

// Quarter arc of radius `r` around `centre` from angle a0 to a1 (radians, in the r-y plane).
void AppendArc(std::vector<ProfilePoint>& profile, glm::vec2 centre, float r, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        const glm::vec2 n(std::cos(a), std::sin(a));
        profile.push_back({centre + n * r, n});
    }
}

// A box with rounded edges: every point of the box surface is pulled onto the rounded shell of
// an inner box grown by `radius`, so the faces stay flat and the edges turn smoothly.
MeshData RoundedBox(glm::vec3 half, float radius, int bandSteps) {
    MeshData mesh;
    const glm::vec3 inner = half - glm::vec3(radius);
    // Face coordinates along one axis: flat middle plus the rounded band at both ends, spaced by
    // equal angle steps on the edge arc.
    auto axisCoords = [&](float h) {
        std::vector<float> coords;
        const float flat = h - radius;
        for (int i = bandSteps; i >= 1; --i)
            coords.push_back(-(flat + radius * std::tan(0.25f * kPi * static_cast<float>(i) / bandSteps)));
        coords.push_back(-flat);
        coords.push_back(flat);
        for (int i = 1; i <= bandSteps; ++i)
            coords.push_back(flat + radius * std::tan(0.25f * kPi * static_cast<float>(i) / bandSteps));
        return coords;
    };
    struct Face { int n, u, v; float sign; };
    // u x v = outward normal for each face, so the grid winds anticlockwise from outside.
    const Face faces[6] = {{0, 1, 2, 1.0f}, {0, 2, 1, -1.0f}, {1, 2, 0, 1.0f},
                           {1, 0, 2, -1.0f}, {2, 0, 1, 1.0f}, {2, 1, 0, -1.0f}};
    for (const Face& f : faces) {
        const std::vector<float> us = axisCoords(half[f.u]);
        const std::vector<float> vs = axisCoords(half[f.v]);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (float v : vs) {
            for (float u : us) {
                glm::vec3 p(0.0f);
                p[f.n] = f.sign * half[f.n];
                p[f.u] = u;
                p[f.v] = v;
                const glm::vec3 q = glm::clamp(p, -inner, inner);
                const glm::vec3 n = glm::normalize(p - q);
                mesh.AddVertex(q + n * radius, n);
            }
        }
        const auto nu = static_cast<std::uint32_t>(us.size());
        for (std::uint32_t j = 0; j + 1 < vs.size(); ++j) {
            for (std::uint32_t i = 0; i + 1 < nu; ++i) {
                const std::uint32_t a = base + j * nu + i;
                mesh.AddTriangle(a, a + 1, a + nu + 1);
                mesh.AddTriangle(a, a + nu + 1, a + nu);
            }
        }
    }
    return mesh;
}

// Adds a flat triangle facing away from `inside` (the gem is convex, so this fixes the winding).
void AddOutwardTriangle(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside) {
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) std::swap(b, c);
    mesh.AddFlatTriangle(a, b, c);
}

glm::vec3 Ring(float radius, float y, float angle) {
    return glm::vec3(radius * std::sin(angle), y, radius * std::cos(angle));
}

// Plain box of half size 0.5 with hard edges: the coarse stand-in of the cube and the box.
MeshData PlainBox() {
    MeshData mesh;
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {1.0f, -1.0f}) {
            glm::vec3 n(0.0f), u(0.0f), v(0.0f);
            n[axis] = sign;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f * sign;  // u x v points along n for either sign
            const glm::vec3 c = n * 0.5f;
            const std::uint32_t a = mesh.AddVertex(c - u - v, n);
            mesh.AddVertex(c + u - v, n);
            mesh.AddVertex(c + u + v, n);
            mesh.AddVertex(c - u + v, n);
            mesh.AddTriangle(a, a + 1, a + 2);
            mesh.AddTriangle(a, a + 2, a + 3);
        }
    }
    return mesh;
}

// Segments round (or steps along an arc) of a curved mesh at each detail.
int Steps(MeshDetail detail, int full, int small, int coarse) {
    return detail == MeshDetail::Coarse ? coarse : detail == MeshDetail::Small ? small : full;
}

}  // namespace

MeshData BuildCube(MeshDetail detail) {
    // Its bevels are two pixels of a small cube: the small mesh keeps them, they catch the light.
    return detail == MeshDetail::Coarse ? PlainBox() : RoundedBox(glm::vec3(0.5f), 0.08f, 1);
}

MeshData BuildBox(MeshDetail detail) {
    return detail == MeshDetail::Coarse ? PlainBox() : RoundedBox(glm::vec3(0.5f), 0.04f, 1);
}

MeshData BuildSphere(MeshDetail detail) {
    std::vector<ProfilePoint> profile;
    AppendArc(profile, glm::vec2(0.0f), 0.5f, -0.5f * kPi, 0.5f * kPi, Steps(detail, 10, 8, 6));
    profile.front().position.x = 0.0f;
    profile.back().position.x = 0.0f;
    return Lathe(profile, Steps(detail, 18, 16, 12));
}

MeshData BuildCapsule(MeshDetail detail) {
    const float r = 0.3f, halfBody = 0.5f - r;
    const int arcSteps = Steps(detail, 4, 3, 2);
    std::vector<ProfilePoint> profile;
    AppendArc(profile, glm::vec2(0.0f, -halfBody), r, -0.5f * kPi, 0.0f, arcSteps);
    AppendArc(profile, glm::vec2(0.0f, halfBody), r, 0.0f, 0.5f * kPi, arcSteps);
    profile.front().position.x = 0.0f;
    profile.back().position.x = 0.0f;
    return Lathe(profile, Steps(detail, 16, 14, 10));
}

MeshData BuildCylinder(MeshDetail detail) {
    const float R = 0.5f, rim = detail == MeshDetail::Coarse ? 0.0f : 0.06f;
    std::vector<ProfilePoint> profile;
    profile.push_back({{0.0f, -0.5f}, {0.0f, -1.0f}});
    AppendArc(profile, glm::vec2(R - rim, -0.5f + rim), rim, -0.5f * kPi, 0.0f, 1);
    AppendArc(profile, glm::vec2(R - rim, 0.5f - rim), rim, 0.0f, 0.5f * kPi, 1);
    profile.push_back({{0.0f, 0.5f}, {0.0f, 1.0f}});
    return Lathe(profile, Steps(detail, 20, 16, 12));
}

MeshData BuildCone(MeshDetail detail) {
    const float R = 0.5f;
    const glm::vec2 side = glm::normalize(glm::vec2(1.0f, R));  // outward normal of the slanted side
    std::vector<ProfilePoint> profile;
    profile.push_back({{0.0f, -0.5f}, {0.0f, -1.0f}});
    profile.push_back({{R, -0.5f}, {0.0f, -1.0f}});
    profile.push_back({{R, -0.5f}, side});
    profile.push_back({{0.0f, 0.5f}, side});
    return Lathe(profile, Steps(detail, 20, 16, 12));
}

MeshData BuildMarker(MeshDetail detail) {
    const float tube = 0.07f, centre = 0.5f - tube;
    std::vector<ProfilePoint> profile;
    AppendArc(profile, glm::vec2(centre, 0.0f), tube, -kPi, kPi, Steps(detail, 6, 6, 4));
    return Lathe(profile, Steps(detail, 20, 20, 12));
}

MeshData BuildDiamond() {
    // Brilliant cut with eight-fold symmetry: an octagonal table, a crown of 24 facets down to a
    // 16-sided girdle, a thin girdle band, and 16 pavilion facets meeting at the point.
    constexpr int kSides = 8;
    const float tableY = 0.34f, tableR = 0.27f;
    const float girdleTop = 0.10f, girdleBottom = 0.04f, girdleR = 0.5f;
    const float pavilionMidY = -0.16f, pavilionMidR = 0.30f;
    const glm::vec3 culet(0.0f, -0.5f, 0.0f);
    const glm::vec3 inside(0.0f, 0.0f, 0.0f);
    const float step = 2.0f * kPi / (2 * kSides);  // girdle vertex spacing
    MeshData mesh;
    const glm::vec3 tableCentre(0.0f, tableY, 0.0f);
    for (int i = 0; i < kSides; ++i) {
        const glm::vec3 t0 = Ring(tableR, tableY, step * (2 * i));
        const glm::vec3 t1 = Ring(tableR, tableY, step * (2 * i + 2));
        const glm::vec3 g0 = Ring(girdleR, girdleTop, step * (2 * i));
        const glm::vec3 g1 = Ring(girdleR, girdleTop, step * (2 * i + 1));
        const glm::vec3 g2 = Ring(girdleR, girdleTop, step * (2 * i + 2));
        AddOutwardTriangle(mesh, tableCentre, t0, t1, inside);  // table (flat: all share one normal)
        AddOutwardTriangle(mesh, t0, g0, g1, inside);           // crown: upper girdle facet
        AddOutwardTriangle(mesh, t0, g1, t1, inside);           // crown: star facet
        AddOutwardTriangle(mesh, t1, g1, g2, inside);           // crown: upper girdle facet
    }
    for (int k = 0; k < 2 * kSides; ++k) {
        const glm::vec3 a = Ring(girdleR, girdleTop, step * k);
        const glm::vec3 b = Ring(girdleR, girdleTop, step * (k + 1));
        const glm::vec3 c = Ring(girdleR, girdleBottom, step * (k + 1));
        const glm::vec3 d = Ring(girdleR, girdleBottom, step * k);
        AddOutwardTriangle(mesh, a, b, c, inside);  // girdle band
        AddOutwardTriangle(mesh, a, c, d, inside);
    }
    for (int i = 0; i < kSides; ++i) {
        // Pavilion: lower girdle facets from the girdle to a mid ring, main facets to the point.
        const glm::vec3 g0 = Ring(girdleR, girdleBottom, step * (2 * i));
        const glm::vec3 g1 = Ring(girdleR, girdleBottom, step * (2 * i + 1));
        const glm::vec3 g2 = Ring(girdleR, girdleBottom, step * (2 * i + 2));
        const glm::vec3 m = Ring(pavilionMidR, pavilionMidY, step * (2 * i + 1));
        const glm::vec3 m0 = Ring(pavilionMidR, pavilionMidY, step * (2 * i - 1));
        AddOutwardTriangle(mesh, g0, g1, m, inside);
        AddOutwardTriangle(mesh, g1, g2, m, inside);
        AddOutwardTriangle(mesh, g0, m, m0, inside);
        AddOutwardTriangle(mesh, m0, m, culet, inside);
    }
    return mesh;
}

MeshData BuildPlane() {
    MeshData mesh;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const std::uint32_t a = mesh.AddVertex({-0.5f, 0.0f, 0.5f}, up);
    mesh.AddVertex({0.5f, 0.0f, 0.5f}, up);
    mesh.AddVertex({0.5f, 0.0f, -0.5f}, up);
    mesh.AddVertex({-0.5f, 0.0f, -0.5f}, up);
    mesh.AddTriangle(a, a + 1, a + 2);
    mesh.AddTriangle(a, a + 2, a + 3);
    return mesh;
}

MeshData BuildQuad() {
    MeshData mesh;
    const glm::vec3 front(0.0f, 0.0f, 1.0f);
    const std::uint32_t a = mesh.AddVertex({-0.5f, -0.5f, 0.0f}, front);
    mesh.AddVertex({0.5f, -0.5f, 0.0f}, front);
    mesh.AddVertex({0.5f, 0.5f, 0.0f}, front);
    mesh.AddVertex({-0.5f, 0.5f, 0.0f}, front);
    mesh.AddTriangle(a, a + 1, a + 2);
    mesh.AddTriangle(a, a + 2, a + 3);
    return mesh;
}

const std::vector<std::string>& ProceduralMeshNames() {
    static const std::vector<std::string> names = {"Cube",    "Cone",  "Sphere", "Cylinder", "Capsule",
                                                   "Diamond", "Plane", "Box",    "Marker",   "Quad"};
    return names;
}

MeshData BuildProceduralMesh(std::string_view name, MeshDetail detail) {
    if (name == "Cube") return BuildCube(detail);
    if (name == "Cone") return BuildCone(detail);
    if (name == "Sphere") return BuildSphere(detail);
    if (name == "Cylinder") return BuildCylinder(detail);
    if (name == "Capsule") return BuildCapsule(detail);
    if (name == "Diamond") return BuildDiamond();
    if (name == "Plane") return BuildPlane();
    if (name == "Box") return BuildBox(detail);
    if (name == "Marker") return BuildMarker(detail);
    if (name == "Quad") return BuildQuad();
    return {};
}

}  // namespace polyx
