#pragma once
// Whether a frame's UI leaves anything of its 3D scene to be seen. A screen-filling opaque panel
// (the welcome panel at start) hides the whole scene: drawing it would cost a frame's worth of
// shading for pixels nobody sees.

#include "platform/render/render_frame.h"

namespace polyx {

/// True when one of the frame's UI draws is an unturned panel (or an image without a sprite,
/// which draws as one) whose fill and border are opaque and which covers the whole UI space
/// with its rounded corners beyond the screen's. Every pixel of the screen is then the panel's
/// or what the UI draws over it.
bool UiHidesScene(const RenderFrame& frame);

}  // namespace polyx
