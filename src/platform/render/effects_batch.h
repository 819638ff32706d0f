#pragma once
// World-space camera-facing quads for the aim lines, particles and floating 3D text, gathered
// into one vertex list. CPU only.

#include "platform/render/font.h"
#include "platform/render/render_frame.h"

#include <cstdint>
#include <vector>

namespace polyx {

/// One vertex of the effects shader.
struct EffectVertex {
    glm::vec3 position{0.0f};  ///< world space
    glm::vec2 uv{0.0f};        ///< line: (along, across -1..1); particle: -1..1 disc; text: font atlas
    glm::vec4 colour{1.0f};    ///< straight alpha
    glm::vec4 outline{0.0f};   ///< text outline colour, alpha 0 = none
    float mode = 0.0f;         ///< 0 line, 1 particle, 2 glyph
};

class EffectsBatch {
public:
    /// Keeps a reference to the font, which must outlive the batch.
    explicit EffectsBatch(const Font& font);

    /// Replaces the batch: lines and particles first (drawn depth-tested), then texts
    /// (drawn on top); TextStart() tells where the texts begin.
    void Build(const RenderFrame& frame);

    const std::vector<EffectVertex>& Vertices() const { return vertices_; }
    /// Two triangles per quad.
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    /// Index offset of the first text glyph in Indices().
    std::size_t TextStart() const { return textStart_; }

private:
    void PushQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], glm::vec4 c0, glm::vec4 c1, glm::vec4 outline,
                  float mode);

    const Font& font_;
    std::vector<EffectVertex> vertices_;  // four per quad
    std::vector<std::uint32_t> indices_;  // six per quad
    std::size_t textStart_ = 0;           // <= indices_.size()
};

}  // namespace polyx
