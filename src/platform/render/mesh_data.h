#pragma once
// Triangle meshes built on the CPU, before they are uploaded. Kept apart from GL so the shapes
// can be checked without a window.

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace polyx {

struct MeshVertex {
    glm::vec3 position{0.0f};  ///< object space
    glm::vec3 normal{0.0f};    ///< unit length, pointing out of the surface
};

struct MeshData {
    std::vector<MeshVertex> vertices;  ///< every index below refers into this
    std::vector<std::uint32_t> indices;  ///< triangles, three per face, anticlockwise seen from outside

    /// Appends a triangle with its own three vertices and the face normal (flat shading).
    void AddFlatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);
    /// Appends a vertex and returns its index.
    std::uint32_t AddVertex(glm::vec3 position, glm::vec3 normal);
    /// Appends triangle a, b, c of existing vertices.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

}  // namespace polyx
