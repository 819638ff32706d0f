/*
 * Turns raw touches into widget actions by remembering, for each finger, the widget it went down
 * on and comparing that with the widget under it when it lifts. Hit testing gathers interactable
 * widgets in draw order and searches them backwards, so the front one wins. Buttons and toggles
 * act on release, while an input field takes the focus and then receives typed text until Blur
 * ends the edit.
 */
#include "platform/ui/ui_events.h"

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

#include <algorithm>

namespace polyx {

namespace {

bool Interactable(Component* c) {
  if (!c->isActiveAndEnabled()) return false;
  if (auto* b = dynamic_cast<Button*>(c)) return b->interactable;
  if (auto* t = dynamic_cast<Toggle*>(c)) return t->interactable;
  if (auto* f = dynamic_cast<InputField*>(c)) return f->interactable;
  return false;
}

// Lists a parent before its children and siblings in order, so a reverse search reaches a child
// before the widget behind it. An inactive object cuts off its whole subtree.
void Collect(GameObject* o, std::vector<Component*>& out) {
  if (!o->activeInHierarchy()) return;
  for (const auto& c : o->components())
    if (Interactable(c.get())) out.push_back(c.get());
  for (GameObject* ch : o->children()) Collect(ch, out);
}

bool Inside(const glm::vec4& r, glm::vec2 p) { return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w; }

}  // namespace

Component* UiEvents::HitTest(World& world, glm::vec2 pixel) {
  std::vector<Canvas*> canvases;
  for (GameObject* o : world.objects())
    if (o->activeInHierarchy() && !o->destroyed())
      if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) canvases.push_back(c);
  // Stability matters: canvases with equal sortOrder keep their world order, so the later one
  // counts as being on top.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<Component*> widgets;  // in draw order: the last one is on top
  for (Canvas* c : canvases) Collect(c->gameObject(), widgets);
  const glm::ivec2 screen = world.input().screenSize();
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (Inside(ScreenRectOf((*it)->gameObject(), screen), pixel)) return *it;
  return nullptr;
}

void UiEvents::Process(World& world, const std::vector<Touch>& touches) {
  if (focused_ && !focused_->isActiveAndEnabled()) focused_ = nullptr;
  for (const Touch& t : touches) {
    if (t.phase == TouchPhase::Began) {
      Component* hit = HitTest(world, t.position);
      pressed_[t.fingerId] = hit;
      if (auto* b = dynamic_cast<Button*>(hit)) b->pressed = true;
      if (focused_ && hit != focused_) Blur();
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      auto it = pressed_.find(t.fingerId);
      if (it == pressed_.end()) continue;
      Component* down = it->second;
      pressed_.erase(it);
      if (!down) continue;
      if (auto* b = dynamic_cast<Button*>(down)) b->pressed = false;
      // Checked again because the widget may have been disabled while the finger was held down.
      if (t.phase == TouchPhase::Canceled || !Interactable(down)) continue;
      if (HitTest(world, t.position) != down) continue;
      if (auto* b = dynamic_cast<Button*>(down)) b->Click();
      else if (auto* g = dynamic_cast<Toggle*>(down)) g->Click();
      else if (auto* f = dynamic_cast<InputField*>(down)) {
        focused_ = f;
        f->focused = true;
      }
    }
  }
}

void UiEvents::Type(const std::string& utf8) {
  if (focused_) focused_->TypeText(utf8);
}

void UiEvents::Backspace() {
  if (focused_) focused_->Backspace();
}

void UiEvents::Submit() { Blur(); }

void UiEvents::Blur() {
  if (!focused_) return;
  InputField* f = focused_;
  // Cleared before EndEdit runs the handler, so a nested Blur finds no focus and cannot end the
  // same edit twice.
  focused_ = nullptr;
  f->EndEdit();
}

}  // namespace polyx
