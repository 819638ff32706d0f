/*
 * Builds overlay screens out of ordinary UI components and wraps text to fit them. A UiRect
 * describes the layout, MakeUiObject copies it into a RectTransform on a new child object, and the
 * Add functions put one visible component on that object and return it for further changes.
 * WrapText is separate from the widgets: it splits at line breaks, and WrapLine fills each line
 * word by word with the help of CutWord.
 */
#include "platform/services/overlay_widgets.h"

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

#include <vector>

namespace polyx {

UiRect UiRect::Centred(glm::vec2 position, glm::vec2 size) {
  UiRect r;
  r.position = position;
  r.size = size;
  return r;
}

UiRect UiRect::Fill(float margin) {
  UiRect r;
  r.anchorMin = glm::vec2(0.f);
  r.anchorMax = glm::vec2(1.f);
  // The anchors already span the parent and size is added to that span, so a margin on both sides
  // is a negative size. A margin of 10 gives -20, which makes a 540 wide parent's child 520 wide.
  r.size = glm::vec2(-2.f * margin);
  return r;
}

UiRect UiRect::BottomStrip(float height, float margin) {
  UiRect r;
  r.anchorMin = glm::vec2(0.f, 0.f);
  r.anchorMax = glm::vec2(1.f, 0.f);
  // With the pivot on the lower edge, position lifts that edge by the margin and the height grows
  // upwards. Height 50 and margin 8 cover 8 to 58 above the parent's bottom.
  r.pivot = glm::vec2(0.5f, 0.f);
  r.position = glm::vec2(0.f, margin);
  r.size = glm::vec2(-2.f * margin, height);
  return r;
}

GameObject* MakeOverlayCanvas(World& world, const std::string& name, int sortOrder) {
  GameObject* o = world.CreateObject(name);
  o->AddComponent<Canvas>()->sortOrder = sortOrder;
  return o;
}

GameObject* MakeUiObject(World& world, const std::string& name, GameObject* parent, const UiRect& rect) {
  GameObject* o = world.CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rect.anchorMin;
  rt->anchorMax = rect.anchorMax;
  rt->pivot = rect.pivot;
  rt->anchoredPosition = rect.position;
  rt->sizeDelta = rect.size;
  return o;
}

UiImage* AddPanel(World& world, const std::string& name, GameObject* parent, const UiRect& rect, glm::vec4 colour,
                  float cornerRadius, float shadow) {
  auto* im = MakeUiObject(world, name, parent, rect)->AddComponent<UiImage>();
  im->colour = colour;
  im->cornerRadius = cornerRadius;
  im->shadow = shadow;
  return im;
}

UiImage* AddIcon(World& world, const std::string& name, GameObject* parent, const UiRect& rect, const std::string& sprite) {
  auto* im = MakeUiObject(world, name, parent, rect)->AddComponent<UiImage>();
  im->sprite = sprite;
  return im;
}

Text* AddText(World& world, const std::string& name, GameObject* parent, const UiRect& rect, const std::string& text,
              float fontSize, glm::vec4 colour) {
  auto* t = MakeUiObject(world, name, parent, rect)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->colour = colour;
  return t;
}

Button* AddButton(World& world, const std::string& name, GameObject* parent, const UiRect& rect,
                  const std::string& label, const std::string& handler, const std::string& target, glm::vec4 colour) {
  auto* b = MakeUiObject(world, name, parent, rect)->AddComponent<Button>();
  b->label = label;
  b->handler = handler;
  b->target = target;
  b->colour = colour;
  b->fontSize = 28.f;
  return b;
}

Button* AddTapBlocker(World& world, const std::string& name, GameObject* parent) {
  auto* b = MakeUiObject(world, name, parent, UiRect::Fill())->AddComponent<Button>();
  b->colour = glm::vec4(0.f);  // drawn as nothing: the panels above give the look
  b->cornerRadius = 0.f;
  b->handler.clear();          // a click calls nothing
  return b;
}

namespace {
// In UTF-8 the bytes after the first of a character have the top bits 10. Counting only the other
// bytes counts characters: C3 A9 is two bytes but one character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

// Splits a word longer than `maxChars` characters into pieces of `maxChars`.
std::vector<std::string> CutWord(const std::string& word, size_t maxChars) {
  // Starts with one empty piece, so a word that fits comes back whole as the only element.
  std::vector<std::string> pieces(1);
  size_t chars = 0;
  for (char c : word) {
    // A cut is made only in front of a byte that starts a character, so no character is split.
    // With maxChars 3, "abcdefg" becomes "abc", "def" and "g".
    if (!IsContinuation(c) && chars == maxChars) {
      pieces.emplace_back();
      chars = 0;
    }
    if (!IsContinuation(c)) ++chars;
    pieces.back().push_back(c);
  }
  return pieces;
}

std::string WrapLine(const std::string& line, size_t maxChars) {
  std::string out, cur;
  auto flush = [&] {
    if (!out.empty()) out += '\n';
    out += cur;
    cur.clear();
  };
  size_t start = 0;
  // When no space is left, end is the line's size and start becomes one more than that, which ends
  // the loop.
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(start, end - start);
    start = end + 1;
    // Neighbouring spaces give empty words; skipping them shrinks a run of spaces to one and drops
    // those at either end.
    if (word.empty()) continue;
    for (const std::string& piece : CutWord(word, maxChars)) {
      // The extra 1 is the joining space. With maxChars 10, "hello" and "world" need 5 + 1 + 5 =
      // 11, so the second word starts a new line.
      if (!cur.empty() && CharCount(cur) + 1 + CharCount(piece) > maxChars) flush();
      if (!cur.empty()) cur += ' ';
      cur += piece;
    }
  }
  if (!cur.empty() || out.empty()) flush();
  return out;
}
}  // namespace

std::string WrapText(const std::string& text, size_t maxChars) {
  // Zero turns wrapping off.
  if (maxChars == 0) return text;
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    out += WrapLine(line, maxChars);
    // Tested after the line is added, so the text behind the last break is kept, even when it is
    // empty.
    if (nl == std::string::npos) break;
    out += '\n';
    start = nl + 1;
  }
  return out;
}

}  // namespace polyx
