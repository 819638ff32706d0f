#pragma once
// Where every active UI widget and the bottom banner sit on the screen, for the runner's dump: a
// test reads them to check that nothing to tap or read lies under the banner or off the screen,
// and that no two texts overlap.
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

namespace polyx {

class World;

/// One entry per drawn widget of every active canvas, in draw order (later entries are drawn
/// over earlier ones and take taps first):
///   {name, kind ("text"|"button"|"toggle"|"input"|"panel"|"image"), rect:[x,y,w,h] (pixels,
///    origin lower-left), order, alpha, and by kind: ink:[x,y,w,h] (texts: the laid-out glyphs),
///    size (texts: the smallest glyph size in pixels), colour (texts, panels, images: [r,g,b,a] as
///    set, before the fade in alpha), interactable and handler (buttons, toggles,
///    inputs), layer (the sort order of its canvas; the banner draws at 900)}
/// A toggle's label is an extra text entry named "<toggle>.label".
nlohmann::json WidgetRects(World& world, glm::ivec2 screen);

/// The bottom banner: {visible, rect:[x,y,w,h]}; the rect is where its strip is drawn while it
/// shows (also while it is hidden), or null when the scene has no banner.
nlohmann::json BannerRect(World& world, glm::ivec2 screen, bool visible);

}  // namespace polyx
