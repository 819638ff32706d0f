/*
 * Expands lines, particles and 3D texts into world-space quads in one shared vertex and index
 * list. Build works out the corners of each kind and passes them to PushQuad, which appends four
 * vertices and six indices with a mode number that tells the kinds apart. The order of the three
 * loops matters, because one index offset is all that separates the texts from the rest.
 */
#include "platform/render/effects_batch.h"

#include "platform/render/text_layout.h"

namespace polyx {

EffectsBatch::EffectsBatch(const Font& font) : font_(font) {}

void EffectsBatch::PushQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], glm::vec4 c0, glm::vec4 c1,
                            glm::vec4 outline, float mode) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    // c0 colours corners 0 and 3 (the start of a line), c1 corners 1 and 2.
    const glm::vec4 colours[4] = {c0, c1, c1, c0};
    for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], uvs[i], colours[i], outline, mode});
    // Indices count from the quad's own first vertex: the second quad has base 4 and gets 4, 5, 6,
    // 4, 6, 7.
    for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
}

void EffectsBatch::Build(const RenderFrame& frame) {
    vertices_.clear();
    indices_.clear();
    const glm::mat4& view = frame.camera.view;
    // The rows of the view's rotation are the camera's axes in world space; glm indexes by column
    // first, hence view[0][0], view[1][0], view[2][0].
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    const glm::vec3 eye = frame.camera.position;

    for (const LineDraw& line : frame.lines) {
        const glm::vec3 along = line.end - line.start;
        // A line without length has no direction to build a width from.
        if (glm::dot(along, along) < 1e-10f || line.width <= 0.0f) continue;
        // Each end turns its width toward the eye, so the strip never shows its edge.
        auto side = [&](glm::vec3 at) {
            glm::vec3 s = glm::cross(along, eye - at);
            const float len = glm::length(s);
            // Seen exactly end-on the cross product vanishes, and dividing by its length would
            // give no usable side, so the camera's right stands in.
            s = len > 1e-6f ? s / len : right;
            return s * (0.5f * line.width);
        };
        const glm::vec3 s0 = side(line.start), s1 = side(line.end);
        // Corners 0 and 3 must be at the start and 1 and 2 at the end, or PushQuad would blend the
        // colours across the line instead of along it.
        const glm::vec3 corners[4] = {line.start - s0, line.end - s1, line.end + s1, line.start + s0};
        const glm::vec2 uvs[4] = {{0, -1}, {1, -1}, {1, 1}, {0, 1}};
        PushQuad(corners, uvs, line.startColour, line.endColour, glm::vec4(0.0f), 0.0f);
    }
    for (const ParticleDraw& p : frame.particles) {
        if (p.size <= 0.0f || p.colour.a <= 0.0f) continue;
        const glm::vec3 r = right * (0.5f * p.size), u = up * (0.5f * p.size);
        const glm::vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
        const glm::vec2 uvs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        PushQuad(corners, uvs, p.colour, p.colour, glm::vec4(0.0f), 1.0f);
    }

    // Taken after the last particle and before the first glyph; with no texts it equals the index
    // count.
    textStart_ = indices_.size();
    for (const Text3DDraw& t : frame.texts3D) {
        if (t.text.empty() || t.size <= 0.0f) continue;
        const glm::vec3 origin(t.model[3]);
        // A billboard drops the model's rotation but keeps its scale, which is the length of its
        // axes.
        const float sx = glm::length(glm::vec3(t.model[0])), sy = glm::length(glm::vec3(t.model[1]));
        const glm::vec3 ax = t.billboard ? right * sx : glm::vec3(t.model[0]);
        const glm::vec3 ay = t.billboard ? up * sy : glm::vec3(t.model[1]);
        // Lay out in font pixels around the origin, then one font pixel = size / base size units.
        const float perPixel = t.size / Font::kBaseSize;
        const auto quads = LayoutText(font_, {{t.text, Font::kBaseSize}}, FontFace::Bold, glm::vec4(0.0f),
                                      TextAlignH::Centre, TextAlignV::Middle);
        for (const GlyphQuad& q : quads) {
            auto place = [&](glm::vec2 p) { return origin + (ax * p.x + ay * p.y) * perPixel; };
            const glm::vec3 corners[4] = {place(q.min), place({q.max.x, q.min.y}), place(q.max), place({q.min.x, q.max.y})};
            const glm::vec2 uvs[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
            PushQuad(corners, uvs, t.colour, t.colour, t.outlineColour, 2.0f);
        }
    }
}

}  // namespace polyx
