#pragma once
// The procedural meshes of the game. Every mesh fits the box [-0.5, 0.5]^3 around its origin with
// y up, so a shape drawn with an identity scale is one unit across; the scene scales them.

#include "platform/render/mesh_data.h"

#include <string>
#include <string_view>
#include <vector>

namespace polyx {

/// Full meshes are what the camera sees up close. Small ones, with fewer segments round, are what
/// it sees of a shape at most kSmallMeshPixels across on screen: their outline strays from the
/// true one by no more than the full mesh's does at twice that size (under a pixel). Coarse ones,
/// with far fewer triangles and the same outline, are what the sun sees when it draws shadows.
enum class MeshDetail { Full, Small, Coarse };

/// The largest size on screen, in pixels across, a mesh is drawn Small at.
constexpr float kSmallMeshPixels = 48.0f;

/// Corner `c` (0 to 7) of the box every mesh fits, [-0.5, 0.5]^3: bit 0 picks +x, bit 1 +y, bit 2 +z.
/// A mesh drawn with a model matrix lies inside that matrix's image of these eight points.
inline glm::vec3 MeshBoxCorner(int c) { return glm::vec3((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f); }

/// Cube with bevelled, smooth-shaded edges (bevel 0.08).
MeshData BuildCube(MeshDetail detail = MeshDetail::Full);
/// Upright cone: base of radius 0.5 at y = -0.5, tip at y = 0.5.
MeshData BuildCone(MeshDetail detail = MeshDetail::Full);
/// Sphere of radius 0.5.
MeshData BuildSphere(MeshDetail detail = MeshDetail::Full);
/// Upright cylinder of radius 0.5 from y = -0.5 to 0.5, with rounded rims.
MeshData BuildCylinder(MeshDetail detail = MeshDetail::Full);
/// Upright capsule: radius 0.3, from y = -0.5 to 0.5 including the caps.
MeshData BuildCapsule(MeshDetail detail = MeshDetail::Full);
/// Faceted brilliant-cut gem, flat shaded: table on top, crown facets, girdle at y = 0.1 with
/// radius 0.5, pavilion facets down to the point at y = -0.5.
MeshData BuildDiamond();
/// Flat square 1 x 1 in the x-z plane at y = 0, facing +y (the board).
MeshData BuildPlane();
/// Box 1 x 1 x 1 with bevelled edges (frame walls; bevel 0.04).
MeshData BuildBox(MeshDetail detail = MeshDetail::Full);
/// Flat ring in the x-z plane, outer radius 0.5, inner 0.36 (the readiness marker).
MeshData BuildMarker(MeshDetail detail = MeshDetail::Full);
/// Square 1 x 1 in the x-y plane facing +z.
MeshData BuildQuad();

/// Names of every procedural mesh, in a fixed order: "Cube", "Cone", "Sphere", "Cylinder",
/// "Capsule", "Diamond", "Plane", "Box", "Marker", "Quad".
const std::vector<std::string>& ProceduralMeshNames();
/// The mesh of that name; an empty mesh for an unknown name.
MeshData BuildProceduralMesh(std::string_view name, MeshDetail detail = MeshDetail::Full);

}  // namespace polyx
