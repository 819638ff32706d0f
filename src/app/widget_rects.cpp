/*
 * Describes the visible interface as JSON, so a script can find widgets by name, position and
 * state. WidgetRects orders the active canvases by sort order and Collect walks each one's tree,
 * parents before children, appending to one shared array. An entry's "order" is its index in that
 * array. Texts take a longer path through AddText and InkOf, which lay out the glyphs to report
 * the box they fill beside the rectangle they were given.
 */
#include "app/widget_rects.h"

#include "platform/core/world.h"
#include "platform/render/text_layout.h"
#include "platform/storage/baked_file.h"
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace polyx {

using nlohmann::json;

namespace {

// Rounds to one decimal, so 12.34 becomes 12.3. JSON has no NaN or infinity, so those become 0.
double R1(double v) { return std::isfinite(v) ? std::round(v * 10.0) / 10.0 : 0.0; }
json Rect(const glm::vec4& r) { return {R1(r.x), R1(r.y), R1(r.z), R1(r.w)}; }
double R3(double v) { return std::isfinite(v) ? std::round(v * 1000.0) / 1000.0 : 0.0; }
json Colour(const glm::vec4& c) { return {R3(c.r), R3(c.g), R3(c.b), R3(c.a)}; }

// The game's typeface, read once per run and only when a dump asks for text extents. Its glyphs
// come from the build's baked atlas: making them afresh would cost a scripted run more than its
// frames do.
const Font* MeasuringFont() {
  static std::unique_ptr<Font> font;
  static bool tried = false;
  // Set before the attempt, so a failed load is not repeated for every text; later calls return
  // null at once.
  if (!tried) {
    tried = true;
    try {
      font = std::make_unique<Font>(FontFiles::Default(), BakedPlaces::Default(""));
    } catch (const std::exception&) {
      font.reset();  // no font files: texts report their rects as their ink
    }
  }
  return font.get();
}

// Values other than 0 and 2 fall to the centre, here and in AlignV.
TextAlignH AlignH(int h) { return h == 0 ? TextAlignH::Left : h == 2 ? TextAlignH::Right : TextAlignH::Centre; }
TextAlignV AlignV(int v) { return v == 0 ? TextAlignV::Bottom : v == 2 ? TextAlignV::Top : TextAlignV::Middle; }

struct Ink {
  glm::vec4 rect;
  float smallest;  ///< smallest glyph size, pixels
};

// The box of the glyphs `runs` put into `rect`, laid out as the renderer lays them out.
Ink InkOf(const std::vector<TextRun>& runs, bool bold, glm::vec4 rect, TextAlignH h, TextAlignV v) {
  float smallest = 0.f;
  // Zero stands for "no run seen yet", so the first run's size is taken as it is.
  for (const TextRun& r : runs) smallest = smallest == 0.f ? r.size : std::min(smallest, r.size);
  const Font* font = MeasuringFont();
  if (!font) return {rect, smallest};
  const auto quads = LayoutText(*font, runs, bold ? FontFace::Bold : FontFace::Regular, rect, h, v);
  // Nothing was drawn, so the ink is an empty box at the centre: a rect of (10, 20, 100, 40) gives
  // (60, 40, 0, 0).
  if (quads.empty()) return {glm::vec4(rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f, 0.f, 0.f), smallest};
  glm::vec2 mn = quads[0].min, mx = quads[0].max;
  for (const GlyphQuad& q : quads) {
    mn = glm::min(mn, q.min);
    mx = glm::max(mx, q.max);
  }
  // The distance-field quads carry a spread around each glyph; the ink lies inside it.
  const float pad = static_cast<float>(Font::kSpread) / Font::kBaseSize * smallest;
  // The spread scales with glyph size. Trimming by the smallest size may leave some margin around
  // larger glyphs but does not cut into them.
  mn += pad;
  mx -= pad;
  // Trimming can exceed the size of a tiny box, so width and height are held at 0 or more.
  return {glm::vec4(mn, glm::max(mx - mn, glm::vec2(0.f))), smallest};
}

void AddText(json& out, const std::string& name, const std::vector<TextRun>& runs, bool bold, glm::vec4 rect,
             TextAlignH h, TextAlignV v, glm::vec4 colour, float alpha) {
  const Ink ink = InkOf(runs, bold, rect, h, v);
  out.push_back({{"name", name}, {"kind", "text"}, {"rect", Rect(rect)}, {"ink", Rect(ink.rect)},
                 {"size", R1(ink.smallest)}, {"colour", Colour(colour)}, {"alpha", R1(alpha)}, {"order", out.size()}});
}

void Collect(GameObject* o, glm::ivec2 screen, float scale, json& out) {
  // An inactive object hides its whole subtree, so the walk stops here. A disabled component below
  // is merely skipped, and the object's children are still visited.
  if (!o->activeInHierarchy()) return;
  const glm::vec4 rect = ScreenRectOf(o, screen);
  const std::string& name = o->name();
  for (const auto& c : o->components()) {
    if (!c->enabled()) continue;
    Component* comp = c.get();
    json e = {{"name", name}, {"rect", Rect(rect)}};
    if (auto* t = dynamic_cast<Text*>(comp)) {
      std::vector<TextRun> runs;
      // Markup sizes are in canvas units; multiplying by the canvas scale gives pixels, so size 40
      // at scale 0.5 is reported as 20.
      for (const SizedRun& r : ParseSizeMarkup(t->text, t->fontSize)) runs.push_back({r.text, r.size * scale});
      if (runs.empty()) continue;
      AddText(out, name, runs, t->bold, rect, AlignH(t->align.h), AlignV(t->align.v), t->colour, t->colour.a * t->alpha);
      continue;
    }
    if (auto* im = dynamic_cast<UiImage*>(comp)) {
      e["kind"] = im->sprite.empty() ? "panel" : "image";
      // The product of both alphas, to one decimal: 0.5 times 0.5 is reported as 0.3, and anything
      // under 0.05 as 0.
      e["alpha"] = R1(im->colour.a * im->alpha);
      e["colour"] = Colour(im->colour);
    } else if (auto* b = dynamic_cast<Button*>(comp)) {
      e["kind"] = "button";
      e["alpha"] = R1(b->colour.a * b->alpha);
      e["interactable"] = b->interactable;
      e["handler"] = b->handler;
    } else if (auto* g = dynamic_cast<Toggle*>(comp)) {
      e["kind"] = "toggle";
      e["alpha"] = R1(g->alpha);
      e["interactable"] = g->interactable;
      e["handler"] = g->handler;
      if (!g->label.empty()) {
        // A labelled toggle gives two entries, the switch and then its label, so it is pushed here
        // and skips the shared push at the end of the loop.
        e["order"] = out.size();
        out.push_back(e);
        // Drawn to the left of the switch, right-aligned, as the renderer draws it.
        const glm::vec4 labelRect(rect.x - 400.f * scale, rect.y, 390.f * scale, rect.w);
        // At scale 1 with the switch at x = 500, the label's box runs from 100 to 490, ending 10
        // units short of the switch.
        AddText(out, name + ".label", {{g->label, g->fontSize * scale}}, true, labelRect, TextAlignH::Right,
                TextAlignV::Middle, g->colour, g->alpha);
        continue;
      }
    } else if (auto* f = dynamic_cast<InputField*>(comp)) {
      e["kind"] = "input";
      e["alpha"] = R1(f->alpha);
      e["interactable"] = f->interactable;
      e["handler"] = f->handler;
    } else {
      // Components that draw nothing listed here, such as the Canvas itself, leave no entry.
      continue;
    }
    e["order"] = out.size();
    out.push_back(e);
  }
  for (GameObject* ch : o->children()) Collect(ch, screen, scale, out);
}

}  // namespace

json WidgetRects(World& world, glm::ivec2 screen) {
  std::vector<Canvas*> canvases;
  for (GameObject* o : world.objects())
    if (o->activeInHierarchy() && !o->destroyed())
      if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) canvases.push_back(c);
  // A stable sort keeps canvases of equal sort order in the world's own order, so the output does
  // not shuffle between runs.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  json out = json::array();
  for (Canvas* c : canvases) {
    const size_t first = out.size();
    Collect(c->gameObject(), screen, c->ScaleFor(screen), out);
    // Collect does not know its canvas, so the layer is added afterwards to just the entries this
    // canvas appended.
    for (size_t i = first; i < out.size(); ++i) out[i]["layer"] = c->sortOrder;
  }
  return out;
}

// `visible` is passed through as the caller gives it; the rect is null when the world has no such
// strip.
json BannerRect(World& world, glm::ivec2 screen, bool visible) {
  GameObject* strip = world.FindAny("AdBannerStrip");
  return {{"visible", visible}, {"rect", strip ? Rect(ScreenRectOf(strip, screen)) : json(nullptr)}};
}

}  // namespace polyx
