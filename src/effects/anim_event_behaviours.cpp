/*
 * Hides, resets or destroys scene objects once their animation or their time is over. For the
 * restarting classes, showing the object runs OnEnable, which rewinds its Animator, and a handler
 * called by name later deactivates the object, ready for the next showing. The frame and the
 * removal effect need no animation event: one polls its height, the other waits in a routine.
 */
#include "effects/anim_event_behaviours.h"

#include "platform/anim/animator.h"
#include "platform/core/handler_table.h"
#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace polyx {

// An object without an Animator is left as it is, but `o` itself must not be null.
void RestartAnimator(GameObject* o) {
  if (auto* a = o->GetComponent<Animator>()) a->Play("");
}

bool DisableOnAnimEvent::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<DisableOnAnimEvent> table{{"Done", Handler(&DisableOnAnimEvent::Done)}};
  return table.Call(*this, name, arg);
}
void DisableOnAnimEvent::OnEnable() { RestartAnimator(gameObject()); }
void DisableOnAnimEvent::Done() { gameObject()->SetActive(false); }

bool EndNotifyAfterAnimIsDone::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<EndNotifyAfterAnimIsDone> table{
      {"EndNotifyAfterAnimDone", Handler(&EndNotifyAfterAnimIsDone::EndNotifyAfterAnimDone)}};
  return table.Call(*this, name, arg);
}
void EndNotifyAfterAnimIsDone::OnEnable() { RestartAnimator(gameObject()); }
// The notice starts out shown in the scene; it stays hidden until the first notice.
void EndNotifyAfterAnimIsDone::Start() { gameObject()->SetActive(false); }
void EndNotifyAfterAnimIsDone::EndNotifyAfterAnimDone() {
  // Reset before hiding, so that a colour given to one notice does not carry over to the next.
  if (auto* t = gameObject()->GetComponent<Text>()) t->colour = {222.f / 255.f, 229.f / 255.f, 232.f / 255.f, 1.f};
  gameObject()->SetActive(false);
}

bool horseAnimDownDisableGO::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<horseAnimDownDisableGO> table{
      {"disableObjectAfterAnimIsDone", Handler(&horseAnimDownDisableGO::disableObjectAfterAnimIsDone)}};
  return table.Call(*this, name, arg);
}
// No restart on showing is needed here: the frame loop sets the "up" trigger when it shows an
// indicator and "down" when its move is gone, and the object stays active until this call.
void horseAnimDownDisableGO::disableObjectAfterAnimIsDone() { gameObject()->SetActive(false); }

void OnObjectEnableStartAnimator::OnEnable() { RestartAnimator(gameObject()); }

bool deactivateFrame::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<deactivateFrame> table{{"test", Handler(&deactivateFrame::test)}};
  return table.Call(*this, name, arg);
}
void deactivateFrame::Awake() {
  // The poll means the frame can stay active for up to 4 s after passing the limit.
  InvokeRepeating([this] { test(); }, 0.f, 4.f);
}
void deactivateFrame::test() {
  if (gameObject()->position().y < -300.f) gameObject()->SetActive(false);
}

void destroyObject::Awake() { StartRoutine(DestroyLater()); }
Routine destroyObject::DestroyLater() {
  co_await WaitForSeconds(3.f);
  // This also ends the component that owns the routine, so no member may be used after it.
  world().Destroy(gameObject());
}

}  // namespace polyx
