#pragma once
// Building blocks for the networks' own screens (banner, video, dialogs), made of the game's
// ordinary widgets so that the renderer draws them and the runner's `press` reaches their buttons.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <string>

namespace polyx {

class World;
class GameObject;
class UiImage;
class Text;
class Button;

/// Draw order of the networks' screens: above every game canvas, the dialogs above the video.
inline constexpr int kBannerSortOrder = 900;
inline constexpr int kVideoSortOrder = 1000;
inline constexpr int kDialogSortOrder = 1100;

/// Where a widget sits inside its parent, in canvas units (540 x 960 portrait reference).
struct UiRect {
  glm::vec2 anchorMin{0.5f};  ///< fractions of the parent rect
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};      ///< fraction of the own rect
  glm::vec2 position{0.f};    ///< pivot offset from the anchor point
  glm::vec2 size{100.f};      ///< size beyond the anchors' span

  /// `size` centred at `position` from the parent's centre.
  static UiRect Centred(glm::vec2 position, glm::vec2 size);
  /// The parent's whole rect, less `margin` on every side.
  static UiRect Fill(float margin = 0.f);
  /// A strip along the parent's bottom edge, `height` tall, `margin` from the edges.
  static UiRect BottomStrip(float height, float margin);
};

/// A new root object with its own canvas drawn above the game's (higher `sortOrder` on top).
GameObject* MakeOverlayCanvas(World& world, const std::string& name, int sortOrder);
/// A new UI object under `parent` laid out by `rect`.
GameObject* MakeUiObject(World& world, const std::string& name, GameObject* parent, const UiRect& rect);
/// A rounded panel.
UiImage* AddPanel(World& world, const std::string& name, GameObject* parent, const UiRect& rect, glm::vec4 colour,
                  float cornerRadius, float shadow = 0.f);
/// An icon from the game's icon atlas.
UiImage* AddIcon(World& world, const std::string& name, GameObject* parent, const UiRect& rect, const std::string& sprite);
/// A text, centred in its rect.
Text* AddText(World& world, const std::string& name, GameObject* parent, const UiRect& rect, const std::string& text,
              float fontSize, glm::vec4 colour);
/// A button that calls `handler` on the object named `target`.
Button* AddButton(World& world, const std::string& name, GameObject* parent, const UiRect& rect,
                  const std::string& label, const std::string& handler, const std::string& target, glm::vec4 colour);
/// An invisible button over the whole parent with no handler: taps on an overlay stop there and
/// do not reach the game's widgets below.
Button* AddTapBlocker(World& world, const std::string& name, GameObject* parent);

/// `text` broken into lines of at most `maxChars` characters (UTF-8 aware) at spaces; a longer word
/// (a link) is cut. Existing line breaks stay.
std::string WrapText(const std::string& text, size_t maxChars);

}  // namespace polyx
