/*
 * Computes widget rectangles, runs widget actions and splits size markup into runs. Layout
 * recurses from an object up to its canvas, resolves each rect inside its parent's in canvas
 * units, and only then scales the result to pixels. Clicks and finished edits look up the target
 * object by name in the world and send it the handler as a message.
 */
#include "platform/ui/widgets.h"

#include "platform/core/field_visitor.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

#include <algorithm>
#include <cctype>
#include <glm/gtc/quaternion.hpp>

namespace polyx {

float Canvas::ScaleFor(glm::ivec2 screen) const {
  return std::min(screen.x / referenceSize.x, screen.y / referenceSize.y);
}

// On a 1080 x 2400 screen with the default reference size the scale is min(2, 2.5) = 2, so the
// rect is 540 x 1200 units; keeping clear of the banner makes it start at y = 104 with height
// 1096.
glm::vec4 Canvas::RectFor(glm::ivec2 screen) const {
  const float s = ScaleFor(screen);
  const float inset = keepClearOfBanner ? kBannerSafeBottom : 0.f;
  return {0.f, inset, screen.x / s, screen.y / s - inset};
}

void Canvas::Reflect(FieldVisitor& v) {
  v.Field("referenceSize", referenceSize);
  v.Field("sortOrder", sortOrder);
  v.Field("keepClearOfBanner", keepClearOfBanner);
}

void RectTransform::Reflect(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
  v.Field("pivot", pivot);
  v.Field("anchoredPosition", anchoredPosition);
  v.Field("sizeDelta", sizeDelta);
  v.Field("bleedBottom", bleedBottom);
}

void Graphic::Reflect(FieldVisitor& v) {
  v.Field("colour", colour);
  v.Field("alpha", alpha);
}

void Text::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("text", text);
  v.Field("fontSize", fontSize);
  v.Field("alignH", align.h);
  v.Field("alignV", align.v);
  v.Field("bold", bold);
  v.Field("outlineColour", outlineColour);
  v.Field("outlineWidth", outlineWidth);
}

void UiImage::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("sprite", sprite);
  v.Field("cornerRadius", cornerRadius);
  v.Field("shadow", shadow);
  v.Field("borderWidth", borderWidth);
  v.Field("borderColour", borderColour);
}

// The pressed flag is left out because it is touch state, set and cleared by UiEvents.
void Button::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("handler", handler);
  v.Field("target", target);
  v.Field("interactable", interactable);
  v.Field("label", label);
  v.Field("sprite", sprite);
  v.Field("fontSize", fontSize);
  v.Field("cornerRadius", cornerRadius);
  v.Field("textColour", textColour);
}

namespace {
GameObject* TargetOf(const Component& c, const std::string& target) {
  World& w = c.world();
  if (GameObject* t = w.Find(target)) return t;
  return nullptr;
}
}  // namespace

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled() || handler.empty()) return false;
  GameObject* t = TargetOf(*this, target);
  if (!t) {
    world().log().Error("button '" + gameObject()->name() + "': no active object '" + target + "' for " + handler);
    return false;
  }
  // An unhandled message is logged, yet the click still counts as made and returns true.
  if (!t->SendMessage(handler)) world().log().Error("button '" + gameObject()->name() + "': nothing handles " + handler);
  return true;
}

void Toggle::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("isOn", isOn);
  v.Field("handler", handler);
  v.Field("target", target);
  v.Field("interactable", interactable);
  v.Field("label", label);
  v.Field("fontSize", fontSize);
}

void Toggle::SetIsOn(bool on, bool notify) {
  if (isOn == on) return;
  // Stored before the message goes out, so a handler that reads isOn sees the new value, and one
  // that sets the same value again returns early instead of recursing.
  isOn = on;
  // Until the world has begun, changes are stored silently.
  if (!notify || handler.empty() || !gameObject()->world().begun()) return;
  if (GameObject* t = TargetOf(*this, target)) t->SendMessage(handler, on);
}

bool Toggle::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  SetIsOn(!isOn, true);
  return true;
}

void InputField::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("text", text);
  v.Field("handler", handler);
  v.Field("target", target);
  v.Field("placeholder", placeholder);
  v.Field("fontSize", fontSize);
  v.Field("characterLimit", characterLimit);
  v.Field("digitsOnly", digitsOnly);
  v.Field("interactable", interactable);
}

// Sends the text even if the edit left it unchanged. A missing target is passed over without a log
// entry, unlike a button's.
void InputField::EndEdit() {
  focused = false;
  if (handler.empty() || !isActiveAndEnabled()) return;
  if (GameObject* t = TargetOf(*this, target)) t->SendMessage(handler, text);
}

void InputField::TypeText(const std::string& utf8) {
  for (char c : utf8) {
    // Rejected characters are skipped rather than ending the input: "1a2" adds "12". The cast is
    // needed because isdigit is undefined for negative values, which UTF-8 bytes become where char
    // is signed.
    if (digitsOnly && !std::isdigit(static_cast<unsigned char>(c))) continue;
    if (characterLimit > 0 && static_cast<int>(text.size()) >= characterLimit) break;
    text.push_back(c);
  }
}

void InputField::Backspace() {
  if (text.empty()) return;
  // Drop one UTF-8 character.
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  // The index has moved back over continuation bytes (10xxxxxx) to the lead byte, so erasing to
  // the end removes both bytes of a two-byte letter.
  text.erase(i);
}

// --- layout ----------------------------------------------------------------------

Canvas* CanvasOf(const GameObject* o) {
  for (; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

namespace {
// Rect in canvas units.
glm::vec4 CanvasRectOf(const GameObject* o, glm::ivec2 screen) {
  if (!o) return {0, 0, 540, 960};
  // A canvas ends the recursion, so a RectTransform on the same object has no effect on its rect.
  if (auto* c = o->GetComponent<Canvas>()) return c->RectFor(screen);
  const glm::vec4 parent = o->parent() ? CanvasRectOf(o->parent(), screen) : glm::vec4(0, 0, 540, 960);
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) return parent;  // a plain grouping object fills its parent
  const glm::vec2 pMin(parent.x, parent.y), pSize(parent.z, parent.w);
  const glm::vec2 aMin = pMin + pSize * rt->anchorMin;
  const glm::vec2 aMax = pMin + pSize * rt->anchorMax;
  const glm::vec2 scale(o->localScale());
  // Scale resizes the rect about its pivot, since pivotPos does not depend on it. In a 540 x 960
  // parent, default anchors, pivot and size with anchoredPosition (0, 100) put the pivot at (270,
  // 580) and the corner at (220, 530); a scale of 2 gives size 200 and corner (170, 480).
  const glm::vec2 size = ((aMax - aMin) + rt->sizeDelta) * scale;
  const glm::vec2 pivotPos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition + glm::vec2(o->localPosition());
  const glm::vec2 mn = pivotPos - size * rt->pivot;
  return {mn.x, mn.y, size.x, size.y};
}
}  // namespace

glm::vec4 ScreenRectOf(const GameObject* o, glm::ivec2 screen) {
  Canvas* c = CanvasOf(o);
  const float s = c ? c->ScaleFor(screen) : 1.f;
  const glm::vec4 r = CanvasRectOf(o, screen);
  return r * s;
}

float UiRotationOf(const GameObject* o) {
  float deg = 0.f;
  for (; o && !o->GetComponent<Canvas>(); o = o->parent()) {
    const glm::quat q = o->localRotation();
    // Twice atan2(z, w) is the full angle only for a rotation purely about z, as flat UI uses: z =
    // w = 0.7071 gives 90 degrees.
    deg += glm::degrees(2.f * std::atan2(q.z, q.w));
  }
  return deg;
}

// --- markup -------------------------------------------------------------------------

namespace {
// Only the text is lowercased, so `word` must be given in lower case.
bool StartsWithNoCase(const std::string& s, size_t at, const char* word) {
  for (size_t i = 0; word[i]; ++i)
    if (at + i >= s.size() || std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
  return true;
}
}  // namespace

// Open sizes form a stack, so tags can nest. With base size 28, "a<size=40>b</size>c" gives a at
// 28, b at 40 and c at 28.
std::vector<SizedRun> ParseSizeMarkup(const std::string& text, float baseSize) {
  std::vector<SizedRun> runs;
  std::vector<float> sizes{baseSize};
  std::string cur;
  // Must run before the stack changes, because the pending text belongs to the size on top now.
  // Empty text makes no run.
  auto flush = [&] {
    if (!cur.empty()) runs.push_back({cur, sizes.back()});
    cur.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<' && StartsWithNoCase(text, i, "<size=")) {
      const size_t close = text.find('>', i);
      if (close != std::string::npos) {
        const std::string num = text.substr(i + 6, close - i - 6);
        char* end = nullptr;
        const float n = std::strtof(num.c_str(), &end);
        // The whole number must parse and lie strictly between 0 and 1000. Otherwise, as with
        // "40px", the tag falls through and stays in the output as ordinary text.
        if (!num.empty() && end && *end == '\0' && n > 0.f && n < 1000.f) {
          flush();
          sizes.push_back(n);
          i = close + 1;
          continue;
        }
      }
    }
    if (text[i] == '<' && StartsWithNoCase(text, i, "</size>")) {
      flush();
      // The base size is never popped, so an unmatched closing tag vanishes without changing the
      // size.
      if (sizes.size() > 1) sizes.pop_back();
      i += 7;
      continue;
    }
    cur.push_back(text[i]);
    ++i;
  }
  flush();
  return runs;
}

// The size of 1 is arbitrary, as only the text is used. Malformed opening tags remain.
std::string StripMarkup(const std::string& text) {
  std::string out;
  for (const SizedRun& r : ParseSizeMarkup(text, 1.f)) out += r.text;
  return out;
}

}  // namespace polyx
