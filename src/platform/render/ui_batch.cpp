#include "platform/render/ui_batch.h"

#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace polyx {

// Rotation of every quad of one UI element about the element's pivot.
struct UiBatch::Placement {
    glm::vec2 pivot{0.0f};  // UI pixels
    float cosA = 1.0f;      // cos of the rotation
    float sinA = 0.0f;      // sin of the rotation

    glm::vec2 Apply(glm::vec2 p) const {
        const glm::vec2 d = p - pivot;
        return pivot + glm::vec2(cosA * d.x - sinA * d.y, sinA * d.x + cosA * d.y);
    }
};

namespace {

float ClampRadius(glm::vec4 rect, float radius) {
    return std::clamp(radius, 0.0f, 0.5f * std::min(rect.z, rect.w));
}

glm::vec4 Greyed(glm::vec4 c) {
    const float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const glm::vec3 grey = glm::mix(glm::vec3(luma), glm::vec3(0.78f), 0.55f);
    return glm::vec4(glm::mix(grey, glm::vec3(c), 0.2f), c.a * 0.85f);
}

glm::vec4 Darker(glm::vec4 c, float k) { return glm::vec4(glm::vec3(c) * k, c.a); }

std::vector<TextRun> RunsOf(const UiDraw& d) {
    if (!d.runs.empty()) return d.runs;
    return {{d.text, d.fontSize}};
}

}  // namespace

UiBatch::UiBatch(const Font& font, const IconAtlas& icons) : font_(font), icons_(icons) {}

void UiBatch::Build(const std::vector<UiDraw>& draws, float pixelScale) {
    pixelScale_ = std::max(pixelScale, 1e-3f);
    vertices_.clear();
    indices_.clear();
    for (const UiDraw& d : draws) {
        if (d.rect.z < 0.0f || d.rect.w < 0.0f) continue;
        Placement at;
        at.pivot = glm::vec2(d.rect.x, d.rect.y) + d.pivot * glm::vec2(d.rect.z, d.rect.w);
        const float a = glm::radians(d.rotationDeg);
        at.cosA = std::cos(a);
        at.sinA = std::sin(a);
        switch (d.kind) {
            case UiDraw::Panel: AddPanel(d, at); break;
            case UiDraw::Image: AddImage(d, at); break;
            case UiDraw::Text:
                AddText(at, RunsOf(d), d.bold, d.rect, d.alignH, d.alignV, d.colour, d.outlineColour, d.outlineWidth);
                break;
            case UiDraw::Button: AddButton(d, at); break;
        }
    }
}

void UiBatch::PushQuad(const Placement& at, const glm::vec2 corners[4], const glm::vec2 locals[4], glm::vec2 half,
                       glm::vec4 shape, const glm::vec2 uvs[4], glm::vec4 colour, glm::vec4 colour2) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({at.Apply(corners[i]), locals[i], half, shape, uvs[i], colour, colour2});
    for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
}

void UiBatch::AddRoundedRect(const Placement& at, glm::vec4 rect, float radius, glm::vec4 colour, float border,
                             glm::vec4 borderColour, float shading) {
    if (rect.z <= 0.0f || rect.w <= 0.0f || colour.a <= 0.0f) return;
    const glm::vec2 half(0.5f * rect.z, 0.5f * rect.w);
    const glm::vec2 centre = glm::vec2(rect.x, rect.y) + half;
    const float pad = 1.0f;  // room for the anti-aliased edge
    // The fill is flat where the edge's smoothing (half a framebuffer pixel, half another for
    // safety) and the border are behind; a shaded fill changes down the rect.
    const float flatDepth = shading != 0.0f ? -1.0f : std::max(border, 0.0f) + 1.0f / pixelScale_;
    PushShaped(at, centre, half + glm::vec2(pad), half, glm::vec4(kRect, ClampRadius(rect, radius), border, shading),
               colour, borderColour, flatDepth);
}

void UiBatch::AddShadow(const Placement& at, glm::vec4 rect, float radius, float blur, glm::vec4 colour) {
    if (rect.z <= 0.0f || rect.w <= 0.0f || colour.a <= 0.0f || blur <= 0.0f) return;
    const glm::vec2 half(0.5f * rect.z, 0.5f * rect.w);
    const glm::vec2 centre = glm::vec2(rect.x, rect.y) + half;
    // Full strength a blur deep inside the rect (and half a pixel more for safety).
    PushShaped(at, centre, half + glm::vec2(blur + 1.0f), half, glm::vec4(kShadow, ClampRadius(rect, radius), blur, 0.0f),
               colour, glm::vec4(0.0f), std::max(blur, 0.5f) + 0.5f);
}

// A rect or shadow of `half` size about `centre`, drawn over `extent` (half sizes). Its shader
// works out a rounded distance for every pixel; a large one leaves the pixels `flatDepth` deep
// inside it (all one colour there) to flat quads: that inside is a rounded rect of its own,
// covered by a wide band and two caps, and the shader draws only the ring around them. The
// pieces meet on shared edges, which needs them unturned. A negative depth keeps it whole.
void UiBatch::PushShaped(const Placement& at, glm::vec2 centre, glm::vec2 extent, glm::vec2 half, glm::vec4 shape,
                         glm::vec4 colour, glm::vec4 colour2, float flatDepth) {
    const glm::vec2 uvs[4] = {};
    auto piece = [&](glm::vec2 lo, glm::vec2 hi, glm::vec4 pieceShape) {
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        const glm::vec2 locals[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        glm::vec2 corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = centre + locals[i];
        PushQuad(at, corners, locals, half, pieceShape, uvs, colour, colour2);
    };
    // Below this many UI pixels of flat inside the extra quads cost the driver more than they save.
    constexpr float kFlatArea = 32768.0f;
    const glm::vec2 in = half - glm::vec2(flatDepth);
    const float r = std::max(shape.y - flatDepth, 0.0f);
    const bool split = flatDepth >= 0.0f && at.sinA == 0.0f && at.cosA == 1.0f && in.x > r && in.y > r &&
                       4.0f * (in.x * (in.y - r) + (in.x - r) * r) >= kFlatArea;
    if (!split) return piece(-extent, extent, shape);
    const float xs[6] = {-extent.x, -in.x, -(in.x - r), in.x - r, in.x, extent.x};
    const float ys[6] = {-extent.y, -in.y, -(in.y - r), in.y - r, in.y, extent.y};
    auto cell = [&](int x0, int y0, int x1, int y1, glm::vec4 pieceShape) {
        piece({xs[x0], ys[y0]}, {xs[x1], ys[y1]}, pieceShape);
    };
    // The ring: strips along the four sides, then the four corners' squares.
    cell(0, 0, 5, 1, shape);
    cell(0, 4, 5, 5, shape);
    cell(0, 1, 1, 4, shape);
    cell(4, 1, 5, 4, shape);
    for (const int x : {1, 3})
        for (const int y : {1, 3}) cell(x, y, x + 1, y + 1, shape);
    // The flat inside: the band across and its caps above and below.
    const glm::vec4 flat(kFlat, 0.0f, 0.0f, 0.0f);
    cell(1, 2, 4, 3, flat);
    cell(2, 3, 3, 4, flat);
    cell(2, 1, 3, 2, flat);
}

void UiBatch::AddIcon(const Placement& at, glm::vec4 rect, glm::vec4 uv, glm::vec4 tint) {
    if (rect.z <= 0.0f || rect.w <= 0.0f || tint.a <= 0.0f) return;
    const glm::vec2 corners[4] = {{rect.x, rect.y}, {rect.x + rect.z, rect.y}, {rect.x + rect.z, rect.y + rect.w},
                                  {rect.x, rect.y + rect.w}};
    const glm::vec2 locals[4] = {};
    const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    PushQuad(at, corners, locals, glm::vec2(0.0f), glm::vec4(kIcon, 0.0f, 0.0f, 0.0f), uvs, tint, glm::vec4(0.0f));
}

void UiBatch::AddText(const Placement& at, const std::vector<TextRun>& runs, bool bold, glm::vec4 rect, TextAlignH h,
                      TextAlignV v, glm::vec4 colour, glm::vec4 outline, float outlineWidth) {
    if (colour.a <= 0.0f && outline.a <= 0.0f) return;
    const FontFace face = bold ? FontFace::Bold : FontFace::Regular;
    const glm::vec4 outlineColour = outlineWidth > 0.0f ? outline : glm::vec4(0.0f);
    for (const GlyphQuad& q : LayoutText(font_, runs, face, rect, h, v)) {
        const glm::vec2 corners[4] = {q.min, {q.max.x, q.min.y}, q.max, {q.min.x, q.max.y}};
        const glm::vec2 locals[4] = {};
        const glm::vec2 uvs[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
        PushQuad(at, corners, locals, glm::vec2(0.0f), glm::vec4(kGlyph, 0.0f, outlineWidth, 0.0f), uvs, colour,
                 outlineColour);
    }
}

void UiBatch::AddPanel(const UiDraw& d, const Placement& at) {
    if (d.shadow > 0.0f) {
        const glm::vec4 r(d.rect.x + d.shadowOffset.x, d.rect.y + d.shadowOffset.y, d.rect.z, d.rect.w);
        AddShadow(at, r, d.cornerRadius, d.shadow, d.shadowColour);
    }
    AddRoundedRect(at, d.rect, d.cornerRadius, d.colour, d.borderWidth, d.borderColour, 0.0f);
}

void UiBatch::AddImage(const UiDraw& d, const Placement& at) {
    glm::vec4 uv;
    if (d.sprite.empty() || !icons_.Find(d.sprite, uv)) {
        AddPanel(d, at);
        return;
    }
    AddIcon(at, d.rect, uv, d.colour);
}

void UiBatch::AddButton(const UiDraw& d, const Placement& at) {
    // A button stands on a darker lip; pressing pushes the face down onto it, a disabled button
    // lies flat and greyed.
    const float lip = std::clamp(d.rect.w * 0.09f, 2.0f, 7.0f);
    const bool flat = d.disabled;
    const bool down = d.pressed && !d.disabled;
    glm::vec4 face = flat ? Greyed(d.colour) : (down ? Darker(d.colour, 0.92f) : d.colour);
    glm::vec4 labelColour = flat ? Greyed(d.textColour) : d.textColour;
    const float radius = ClampRadius(d.rect, d.cornerRadius);

    glm::vec4 faceRect = d.rect;
    if (!flat) {
        faceRect.y += lip;
        faceRect.w -= lip;
    }
    if (down) faceRect.y -= lip * 0.75f;
    if (d.shadow > 0.0f && !flat) {
        const glm::vec4 r(d.rect.x + d.shadowOffset.x, d.rect.y + d.shadowOffset.y, d.rect.z, d.rect.w);
        AddShadow(at, r, radius, down ? d.shadow * 0.5f : d.shadow, d.shadowColour);
    }
    if (!flat) AddRoundedRect(at, glm::vec4(d.rect.x, d.rect.y, d.rect.z, d.rect.w - lip * 0.5f), radius,
                              Darker(d.colour, 0.72f), 0.0f, glm::vec4(0.0f), 0.0f);
    AddRoundedRect(at, faceRect, radius, face, d.borderWidth, d.borderColour, flat ? 0.0f : 0.08f);

    // Icon on the left of the label, or centred alone.
    glm::vec4 uv;
    const bool hasIcon = !d.sprite.empty() && icons_.Find(d.sprite, uv);
    const bool hasLabel = !d.text.empty() || !d.runs.empty();
    glm::vec4 labelRect = faceRect;
    if (hasIcon) {
        const float side = std::min(faceRect.z, faceRect.w) * 0.62f;
        float x = faceRect.x + 0.5f * (faceRect.z - side);
        if (hasLabel) {
            const float textWidth = MeasureText(font_, RunsOf(d), d.bold ? FontFace::Bold : FontFace::Regular).width;
            const float gap = side * 0.25f;
            x = faceRect.x + 0.5f * (faceRect.z - (side + gap + textWidth));
            labelRect = glm::vec4(x + side + gap, faceRect.y, textWidth, faceRect.w);
        }
        AddIcon(at, glm::vec4(x, faceRect.y + 0.5f * (faceRect.w - side), side, side), uv, labelColour);
    }
    if (hasLabel)
        AddText(at, RunsOf(d), d.bold, labelRect, hasIcon ? TextAlignH::Left : TextAlignH::Centre, TextAlignV::Middle,
                labelColour, d.outlineColour, d.outlineWidth);
}

}  // namespace polyx
