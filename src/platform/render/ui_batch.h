#pragma once
// Turns the frame's UI draws into one vertex list for a single draw call: every panel, shadow,
// icon and glyph is a quad, and the shader tells them apart. CPU only.

#include "platform/render/font.h"
#include "platform/render/icon_atlas.h"
#include "platform/render/render_frame.h"

#include <cstdint>
#include <vector>

namespace polyx {

/// One UI vertex as the UI shader reads it.
struct UiVertex {
    glm::vec2 position{0.0f};  ///< UI pixels, origin lower left
    glm::vec2 local{0.0f};     ///< position relative to the shape's centre before rotation, UI pixels
    glm::vec2 half{0.0f};      ///< half size of the rounded rect the shape describes
    glm::vec4 shape{0.0f};     ///< mode (0 rect, 1 shadow, 2 icon, 3 glyph, 4 flat), corner radius, border/blur/outline, shading
    glm::vec2 uv{0.0f};        ///< atlas coordinates (icon or font atlas by mode)
    glm::vec4 colour{1.0f};    ///< straight-alpha fill or tint
    glm::vec4 colour2{0.0f};   ///< border or outline colour
};

class UiBatch {
public:
    /// Modes of UiVertex::shape.x.
    /// kFlat is the inside of a large rect or shadow, where either would shade every pixel alike:
    /// its colour as it is, without a distance to work out per pixel.
    enum Mode { kRect = 0, kShadow = 1, kIcon = 2, kGlyph = 3, kFlat = 4 };

    /// Keeps references to the atlases; both must outlive the batch.
    UiBatch(const Font& font, const IconAtlas& icons);

    /// Replaces the batch with the quads of `draws`, in their order. `pixelScale` is framebuffer
    /// pixels per UI pixel: how wide the smoothed edge of a rect is in UI pixels.
    void Build(const std::vector<UiDraw>& draws, float pixelScale = 1.0f);

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    /// Two triangles per quad, indexing Vertices().
    const std::vector<std::uint32_t>& Indices() const { return indices_; }

private:
    struct Placement;  // rotation of the element being built
    void AddRoundedRect(const Placement& at, glm::vec4 rect, float radius, glm::vec4 colour, float border,
                        glm::vec4 borderColour, float shading);
    void AddShadow(const Placement& at, glm::vec4 rect, float radius, float blur, glm::vec4 colour);
    void AddIcon(const Placement& at, glm::vec4 rect, glm::vec4 uv, glm::vec4 tint);
    void AddText(const Placement& at, const std::vector<TextRun>& runs, bool bold, glm::vec4 rect, TextAlignH h,
                 TextAlignV v, glm::vec4 colour, glm::vec4 outline, float outlineWidth);
    void AddPanel(const UiDraw& d, const Placement& at);
    void AddImage(const UiDraw& d, const Placement& at);
    void AddButton(const UiDraw& d, const Placement& at);
    void PushShaped(const Placement& at, glm::vec2 centre, glm::vec2 extent, glm::vec2 half, glm::vec4 shape,
                    glm::vec4 colour, glm::vec4 colour2, float flatDepth);
    void PushQuad(const Placement& at, const glm::vec2 corners[4], const glm::vec2 locals[4], glm::vec2 half,
                  glm::vec4 shape, const glm::vec2 uvs[4], glm::vec4 colour, glm::vec4 colour2);

    const Font& font_;
    const IconAtlas& icons_;
    float pixelScale_ = 1.0f;               // of the Build under way
    std::vector<UiVertex> vertices_;        // four per quad
    std::vector<std::uint32_t> indices_;    // six per quad
};

}  // namespace polyx
