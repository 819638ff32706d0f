/*
 * Flattens the world into lists of plain draw records. CollectRenderFrame empties the frame,
 * copies the main camera, then walks the objects once, turning enabled components into records and
 * setting the canvases aside. These are then sorted, and CollectUi goes down the tree of each,
 * adding parents before their children. UI rects are taken from ScreenRectOf as they are, while
 * sizes kept in canvas units, such as fonts, borders and corner radii, are multiplied by the
 * canvas's scale.
 */
#include "platform/app/render_collect.h"

#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "platform/ui/widgets.h"

#include <algorithm>

namespace polyx {

namespace {

// The graphic's alpha multiplies the colour's own: 0.8 with an alpha of 0.5 gives 0.4.
glm::vec4 Tint(const Graphic& g) { return glm::vec4(glm::vec3(g.colour), g.colour.a * g.alpha); }

// Values other than 0 and 2 count as the centre, here and for the vertical case.
TextAlignH AlignH(int h) { return h == 0 ? TextAlignH::Left : h == 2 ? TextAlignH::Right : TextAlignH::Centre; }
TextAlignV AlignV(int v) { return v == 0 ? TextAlignV::Bottom : v == 2 ? TextAlignV::Top : TextAlignV::Middle; }

void CollectUi(GameObject* o, glm::ivec2 screen, float scale, std::vector<UiDraw>& out) {
  // Returning here leaves out the whole subtree, whereas a disabled component below only leaves
  // out itself and the children are still visited.
  if (!o->activeInHierarchy()) return;
  const glm::vec4 rect = ScreenRectOf(o, screen);
  const float rot = UiRotationOf(o);
  for (const auto& c : o->components()) {
    if (!c->enabled()) continue;
    UiDraw d;
    d.rect = rect;
    d.rotationDeg = rot;
    if (auto* rt = o->GetComponent<RectTransform>()) d.pivot = rt->pivot;
    if (auto* im = dynamic_cast<UiImage*>(c.get())) {
      d.kind = im->sprite.empty() ? UiDraw::Panel : UiDraw::Image;
      // The rect is x, y, width, height with y up from the bottom. Adding y to the height before
      // zeroing it keeps the top edge in place: y 40 and height 100 become 0 and 140.
      if (auto* rt = o->GetComponent<RectTransform>(); rt && rt->bleedBottom) {
        d.rect.w += d.rect.y;
        d.rect.y = 0.f;
      }
      d.sprite = im->sprite;
      d.colour = Tint(*im);
      d.cornerRadius = im->cornerRadius * scale;
      d.shadow = im->shadow * scale;
      d.borderWidth = im->borderWidth * scale;
      d.borderColour = im->borderColour;
      out.push_back(d);
    } else if (auto* t = dynamic_cast<Text*>(c.get())) {
      d.kind = UiDraw::Text;
      for (const SizedRun& r : ParseSizeMarkup(t->text, t->fontSize)) d.runs.push_back({r.text, r.size * scale});
      // Text without runs adds no record.
      if (d.runs.empty()) continue;
      d.colour = Tint(*t);
      d.alignH = AlignH(t->align.h);
      d.alignV = AlignV(t->align.v);
      d.bold = t->bold;
      d.outlineColour = t->outlineColour;
      // Tint covers only the fill, so the outline has to be faded separately.
      d.outlineColour.a *= t->alpha;
      d.outlineWidth = t->outlineWidth * scale;
      out.push_back(d);
    } else if (auto* b = dynamic_cast<Button*>(c.get())) {
      d.kind = UiDraw::Button;
      d.colour = Tint(*b);
      d.text = b->label;
      d.sprite = b->sprite;
      d.fontSize = b->fontSize * scale;
      d.cornerRadius = b->cornerRadius * scale;
      d.textColour = b->textColour;
      d.pressed = b->pressed;
      d.disabled = !b->interactable;
      d.shadow = 6.f * scale;
      out.push_back(d);
    } else if (auto* g = dynamic_cast<Toggle*>(c.get())) {
      // A pill switch: the track, and the knob at the "on" or "off" end.
      const float h = rect.w;
      UiDraw track = d;
      track.kind = UiDraw::Panel;
      track.colour = g->isOn ? glm::vec4(0.30f, 0.75f, 0.45f, g->alpha) : glm::vec4(0.70f, 0.72f, 0.76f, g->alpha);
      track.cornerRadius = h * 0.5f;
      out.push_back(track);
      UiDraw knob = d;
      knob.kind = UiDraw::Panel;
      const float k = h * 0.8f;
      // The knob is 0.8 of the height with a 0.1 margin. In a 100x40 rect at x 0 it is 32 wide and
      // sits at x 4 when off and 64 when on.
      knob.rect = glm::vec4(g->isOn ? rect.x + rect.z - k - h * 0.1f : rect.x + h * 0.1f, rect.y + h * 0.1f, k, k);
      knob.colour = glm::vec4(1.f, 1.f, 1.f, g->alpha);
      knob.cornerRadius = k * 0.5f;
      knob.shadow = 3.f * scale;
      out.push_back(knob);
      if (!g->label.empty()) {
        UiDraw label = d;
        label.kind = UiDraw::Text;
        // The box ends 10 canvas units left of the track, and right alignment puts the label's end
        // there.
        label.rect = glm::vec4(rect.x - 400.f * scale, rect.y, 390.f * scale, rect.w);
        label.runs = {{g->label, g->fontSize * scale}};
        label.alignH = TextAlignH::Right;
        label.colour = Tint(*g);
        out.push_back(label);
      }
    } else if (auto* f = dynamic_cast<InputField*>(c.get())) {
      UiDraw box = d;
      box.kind = UiDraw::Panel;
      box.colour = glm::vec4(1.f, 1.f, 1.f, 0.95f * f->alpha);
      box.cornerRadius = 12.f * scale;
      box.borderWidth = (f->focused ? 3.f : 2.f) * scale;
      box.borderColour = f->focused ? glm::vec4(0.25f, 0.55f, 0.95f, 1.f) : glm::vec4(0.75f, 0.78f, 0.84f, 1.f);
      out.push_back(box);
      UiDraw txt = d;
      txt.kind = UiDraw::Text;
      const bool empty = f->text.empty();
      txt.runs = {{empty ? f->placeholder : f->text, f->fontSize * scale}};
      txt.colour = empty ? glm::vec4(0.6f, 0.62f, 0.66f, 1.f) : Tint(*f);
      // With neither text nor placeholder there is nothing to add.
      if (!txt.runs[0].text.empty()) out.push_back(txt);
      if (f->focused) {
        UiDraw caret = d;
        caret.kind = UiDraw::Panel;
        // The width is estimated, not measured: 0.62 of the font size for each byte of text. Ten
        // bytes at 20 pixels give 124, which puts the caret 62 + 2 pixels right of the box's
        // centre. A placeholder counts as no width.
        const float w = empty ? 0.f : static_cast<float>(f->text.size()) * f->fontSize * scale * 0.62f;
        caret.rect = glm::vec4(rect.x + rect.z * 0.5f + w * 0.5f + 2.f, rect.y + rect.w * 0.2f, 3.f * scale, rect.w * 0.6f);
        caret.colour = glm::vec4(0.2f, 0.4f, 0.9f, 1.f);
        out.push_back(caret);
      }
    }
  }
  for (GameObject* ch : o->children()) CollectUi(ch, screen, scale, out);
}

}  // namespace

void CollectRenderFrame(World& world, glm::ivec2 screen, RenderFrame& out) {
  // Emptied, not replaced: the lists keep their capacity from frame to frame.
  out.meshes.clear();
  out.lines.clear();
  out.particles.clear();
  out.texts3D.clear();
  out.ui.clear();
  // Back to defaults, so a world without a camera or light does not keep the last frame's.
  out.camera = CameraView{};
  out.light = DirectionalLight{};
  out.target.framebufferSize = screen;
  out.target.uiSize = glm::vec2(screen);
  if (Camera* cam = world.mainCamera()) {
    out.camera.view = cam->ViewMatrix(screen);
    out.camera.projection = cam->ProjectionMatrix(screen);
    glm::quat eyeRotation;
    cam->EyeFor(screen, out.camera.position, eyeRotation);
    out.camera.clearColour = cam->clearColour;
    out.camera.clearColourBottom = cam->clearColourBottom;
  }
  static thread_local std::vector<Canvas*> canvases;  // reused: no allocation once warm
  // The pointers serve one call only; last frame's must go before this frame's are gathered.
  canvases.clear();
  bool lightSet = false;
  for (GameObject* o : world.objects()) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    for (const auto& c : o->components()) {
      if (!c->enabled()) continue;
      Component* comp = c.get();
      // The first enabled light met in object order is used and later ones are passed over.
      if (auto* l = dynamic_cast<Light*>(comp); l && !lightSet) {
        lightSet = true;
        out.light.direction = l->direction();
        out.light.colour = l->colour;
        out.light.intensity = l->intensity;
        out.light.ambient = l->ambient;
        out.light.shadows = l->shadows;
      } else if (auto* m = dynamic_cast<MeshRenderer*>(comp)) {
        MeshDraw& d = out.meshes.emplace_back();
        d.mesh = m->mesh;
        d.model = o->localToWorld();
        d.material = m->material;
        d.colour = Tint(*m);
        d.castShadow = m->castShadow;
      } else if (auto* ln = dynamic_cast<LineRenderer*>(comp)) {
        out.lines.push_back({ln->start, ln->end, ln->startColour, ln->endColour, ln->width});
      } else if (auto* t = dynamic_cast<TextMesh*>(comp)) {
        if (t->text.empty()) continue;
        Text3DDraw d;
        d.text = t->text;
        d.model = o->localToWorld();
        d.size = t->characterSize;
        d.colour = Tint(*t);
        // The outline keeps the record's default colour and only fades with the text.
        d.outlineColour.a *= t->alpha;
        out.texts3D.push_back(std::move(d));
      } else if (auto* p = dynamic_cast<ParticleBurst*>(comp)) {
        for (const auto& part : p->particles()) {
          // Falls from 1 at birth to 0 at the end. At age 1.5 of 2 it is 0.25, so alpha is
          // multiplied by 0.25 and size by 0.625. A lifetime of zero gives 0 instead of a division
          // by zero.
          const float life = part.life > 0.f ? 1.f - part.age / part.life : 0.f;
          glm::vec4 col = Tint(*p);
          col.a *= life;
          out.particles.push_back({part.position, p->size * (0.5f + 0.5f * life), col});
        }
      } else if (auto* cv = dynamic_cast<Canvas*>(comp)) {
        canvases.push_back(cv);
      }
    }
  }
  // A stable sort keeps canvases of equal order in the order they were found, so they do not swap
  // places between frames.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* cv : canvases) CollectUi(cv->gameObject(), screen, cv->ScaleFor(screen), out.ui);
}

}  // namespace polyx
