#pragma once
// User-interface widgets: rect layout with anchors, texts, images, buttons, toggles and input
// fields. Layout is in canvas units (a 540 x 960 portrait reference) scaled to the screen.
#include "platform/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace polyx {

/// Canvas units along the bottom edge that the bottom banner may cover: its strip and a margin.
/// A canvas that keeps clear of the banner lays its children out above this band.
inline constexpr float kBannerSafeBottom = 104.f;

/// The root of a UI tree: maps the reference size onto the screen.
class Canvas : public Component {
 public:
  const char* TypeName() const override { return "Canvas"; }
  void Reflect(FieldVisitor& v) override;
  glm::vec2 referenceSize{540.f, 960.f};  ///< the layout's design size in canvas units
  int sortOrder = 0;                      ///< canvases draw in ascending order
  /// Children are laid out above the banner's band (kBannerSafeBottom), so that nothing to tap
  /// or read lies under the banner while it can show.
  bool keepClearOfBanner = false;

  /// Canvas units -> pixels for this screen (the smaller of the two axis ratios).
  float ScaleFor(glm::ivec2 screen) const;
  /// The rect its children are laid out in, canvas units: the whole screen, less the banner's
  /// band when keepClearOfBanner.
  glm::vec4 RectFor(glm::ivec2 screen) const;
};

/// Where a UI object sits inside its parent's rect.
class RectTransform : public Component {
 public:
  const char* TypeName() const override { return "RectTransform"; }
  void Reflect(FieldVisitor& v) override;
  glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};  ///< fractions of the parent rect
  glm::vec2 pivot{0.5f};                       ///< fraction of the own rect
  glm::vec2 anchoredPosition{0.f};             ///< pivot offset from the anchor point, canvas units
  glm::vec2 sizeDelta{100.f, 100.f};           ///< size beyond the anchors' span, canvas units
  /// The image on this object is drawn down to the screen's bottom edge (a backdrop under the
  /// banner's band); its children and its taps keep the laid-out rect.
  bool bleedBottom = false;
};

/// Alignment inside a rect: 0 left/bottom, 1 centre, 2 right/top.
struct TextAlign { int h = 1; int v = 1; };

/// Shared by everything that draws with a colour; animators fade `alpha`.
class Graphic : public Component {
 public:
  void Reflect(FieldVisitor& v) override;
  glm::vec4 colour{1.f};
  float alpha = 1.f;  ///< multiplies colour.a; animated
};

class Text : public Graphic {
 public:
  const char* TypeName() const override { return "Text"; }
  void Reflect(FieldVisitor& v) override;
  std::string text;
  float fontSize = 28.f;
  TextAlign align;
  bool bold = true;
  glm::vec4 outlineColour{0.f};
  float outlineWidth = 0.f;
};

/// An image or a plain panel ("Image" in scene data).
class UiImage : public Graphic {
 public:
  const char* TypeName() const override { return "Image"; }
  void Reflect(FieldVisitor& v) override;
  std::string sprite;       ///< icon name; empty: a plain (rounded) panel
  float cornerRadius = 0.f;
  float shadow = 0.f;
  float borderWidth = 0.f;
  glm::vec4 borderColour{1.f};
};

/// A clickable element: a tap that begins and ends inside it calls `handler` on `target`.
class Button : public Graphic {
 public:
  const char* TypeName() const override { return "Button"; }
  void Reflect(FieldVisitor& v) override;
  std::string handler;              ///< method called on click
  std::string target = "GameManager";  ///< name of the object whose behaviours get the call
  bool interactable = true;
  std::string label;                ///< optional text drawn on the button
  std::string sprite;               ///< optional icon drawn on the button
  float fontSize = 30.f;
  float cornerRadius = 18.f;
  glm::vec4 textColour{1.f};
  bool pressed = false;             ///< a finger is on it now (for the look)
  /// Calls the handler (no effect when not interactable or inactive). Returns true when called.
  bool Click();
};

/// An on/off switch: a click flips `isOn` and calls `handler` with the new value.
class Toggle : public Graphic {
 public:
  const char* TypeName() const override { return "Toggle"; }
  void Reflect(FieldVisitor& v) override;
  bool isOn = true;
  std::string handler;
  std::string target = "GameManager";
  bool interactable = true;
  std::string label;
  float fontSize = 26.f;
  /// Sets the value; calls the handler when it changed and `notify`.
  void SetIsOn(bool on, bool notify = true);
  bool Click();
};

/// A one-line text entry: editing ends on Enter or focus loss and calls `handler` with the text.
class InputField : public Graphic {
 public:
  const char* TypeName() const override { return "InputField"; }
  void Reflect(FieldVisitor& v) override;
  std::string text;
  std::string handler;
  std::string target = "GameManager";
  std::string placeholder;
  float fontSize = 30.f;
  int characterLimit = 0;   ///< 0: none
  bool digitsOnly = false;  ///< accept only 0-9 while typing
  bool interactable = true;
  bool focused = false;     ///< being edited now
  /// Sets the text and ends the edit, as a player finishing the entry would.
  void EndEdit();
  void SetText(const std::string& t) { text = t; }
  /// Typing while focused.
  void TypeText(const std::string& utf8);
  void Backspace();
};

/// A UI rect in screen pixels (x, y of the lower-left corner, w, h).
glm::vec4 ScreenRectOf(const GameObject* o, glm::ivec2 screen);
/// The rotation (degrees) of a UI object about its pivot, the sum over its ancestors.
float UiRotationOf(const GameObject* o);
/// The canvas at or above the object (null: not a UI object).
Canvas* CanvasOf(const GameObject* o);

/// A run of text at one size: `<size=N>…</size>` markup (any case) changes the size inside.
struct SizedRun { std::string text; float size; };
std::vector<SizedRun> ParseSizeMarkup(const std::string& text, float baseSize);
/// The text without markup.
std::string StripMarkup(const std::string& text);

}  // namespace polyx
