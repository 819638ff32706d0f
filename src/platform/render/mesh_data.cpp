/*
 * Grows a mesh by appending only, so indices returned earlier stay valid.
 */
#include "platform/render/mesh_data.h"

namespace polyx {

std::uint32_t MeshData::AddVertex(glm::vec3 position, glm::vec3 normal) {
    vertices.push_back({position, normal});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void MeshData::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void MeshData::AddFlatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // The cross product points outward for anticlockwise corners; they must not be collinear, as a
    // zero vector cannot be normalised.
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const std::uint32_t i = AddVertex(a, n);
    AddVertex(b, n);
    AddVertex(c, n);
    AddTriangle(i, i + 1, i + 2);
}

}  // namespace polyx
