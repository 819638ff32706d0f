#include "platform/render/ui_cover.h"

#include <algorithm>

namespace polyx {

namespace {

bool HidesScreen(const UiDraw& d, glm::vec2 screen) {
    const bool panel = d.kind == UiDraw::Panel || (d.kind == UiDraw::Image && d.sprite.empty());
    if (!panel || d.rotationDeg != 0.0f || !(d.colour.a >= 1.0f)) return false;
    if (d.borderWidth > 0.0f && !(d.borderColour.a >= 1.0f)) return false;
    if (!(d.rect.z > 0.0f && d.rect.w > 0.0f)) return false;
    // The panel's edge is smoothed over the pixel it crosses; a pixel whose centre lies half a
    // pixel inside it is fully covered, so a panel reaching the screen's edge covers its last row.
    // A rounded corner leaves its corner open: only the box inset by the radius counts.
    const float radius = std::clamp(d.cornerRadius, 0.0f, 0.5f * std::min(d.rect.z, d.rect.w));
    return d.rect.x + radius <= 0.0f && d.rect.y + radius <= 0.0f && d.rect.x + d.rect.z - radius >= screen.x &&
           d.rect.y + d.rect.w - radius >= screen.y;
}

}  // namespace

bool UiHidesScene(const RenderFrame& frame) {
    const glm::vec2 screen = frame.target.uiSize;
    return std::any_of(frame.ui.begin(), frame.ui.end(), [&](const UiDraw& d) { return HidesScreen(d, screen); });
}

}  // namespace polyx
