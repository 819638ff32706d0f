/*
 * Uploads a mesh once into its own buffers and draws many copies of it from an instance buffer the
 * caller supplies. The constructor records what stays the same in the vertex array: the per-vertex
 * attributes, the index buffer and the divisors of the instance attributes. DrawInstanced() sets
 * the instance pointers on each drawing call, because the buffer and the first instance may
 * differ.
 */
#include "platform/render/gpu_mesh.h"

#include <cstddef>
#include <cstdint>

namespace polyx {

GpuMesh::GpuMesh(const MeshData& data, bool doubleSided)
    : indexCount_(static_cast<GLsizei>(data.indices.size())), doubleSided_(doubleSided) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &indexBuffer_);
    // The vertex array stores this binding, so it must be made while vao_ is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // A divisor of 1 advances these attributes once per instance instead of once per vertex.
    for (GLuint loc = 2; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vao_);
}

int GpuMesh::DrawInstanced(GLuint instanceBuffer, int first, int count) const {
    if (count <= 0 || indexCount_ == 0) return 0;
    glBindVertexArray(vao_);
    // glVertexAttribPointer captures the buffer bound at that moment, so this bind has to precede
    // the pointers.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // GLES 3.0 has no base instance, so the instance attributes point at the group's first one.
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(MeshInstance);
    const GLsizei stride = sizeof(MeshInstance);
    // A matrix attribute takes one location per column: column 2 of the model goes to location 4,
    // 32 bytes into it.
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(MeshInstance, model) + column * 16));
    for (GLuint column = 0; column < 3; ++column)
        glVertexAttribPointer(6 + column, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(MeshInstance, normal) + column * 12));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(MeshInstance, colour)));
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, count);
    return indexCount_ / 3 * count;
}

}  // namespace polyx
