#pragma once
// A procedural mesh uploaded to the GPU, drawn instanced from a shared instance buffer.

#include "platform/render/mesh_data.h"

#include <GLES3/gl3.h>

namespace polyx {

/// Per-instance data as the mesh shaders read it (attribute locations 2..9).
struct MeshInstance {
    float model[16];   ///< object -> world, column major
    float normal[9];   ///< inverse transpose of the model's upper 3x3, column major
    float colour[4];   ///< straight-alpha tint
};

class GpuMesh {
public:
    /// Uploads `data`. Needs a current GL context for its whole life.
    GpuMesh(const MeshData& data, bool doubleSided);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    /// Draws `count` instances starting at instance `first` of the bound GL_ARRAY_BUFFER
    /// `instanceBuffer` (an array of MeshInstance). Returns the number of triangles drawn.
    int DrawInstanced(GLuint instanceBuffer, int first, int count) const;

    bool DoubleSided() const { return doubleSided_; }
    int Triangles() const { return indexCount_ / 3; }

private:
    GLuint vao_ = 0;          // vertex layout + index buffer, owned
    GLuint vertexBuffer_ = 0; // MeshVertex array, owned
    GLuint indexBuffer_ = 0;  // uint32 triangles, owned
    GLsizei indexCount_ = 0;  // multiple of 3
    bool doubleSided_ = false;  // drawn without back-face culling (flat plane, quad)
};

}  // namespace polyx
