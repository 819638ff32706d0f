/*
 * Plays keyframed clips on an object and calls its named methods at the clips' event times. The
 * controller, state and clip are looked up by name in the shared library at each use, and a name
 * that is not found means nothing plays. Each Tick applies the new pose, fires the events passed
 * on the way and only then stores the time. A state begins only through Enter, whose counter tells
 * a running Tick that an event handler has switched or restarted the animator.
 */
#include "platform/anim/animator.h"

#include "platform/core/field_visitor.h"
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace polyx {

namespace {
// Holds the first and last key's value outside their times and blends linearly between neighbours.
// Keys of 0 at 1 s and 10 at 3 s give 2.5 at 1.5 s. It relies on the keys being in ascending
// order.
glm::vec4 Sample(const AnimTrack& track, float t) {
  const auto& k = track.keys;
  if (k.empty()) return glm::vec4(0.f);
  if (t <= k.front().time) return k.front().value;
  if (t >= k.back().time) return k.back().value;
  for (size_t i = 1; i < k.size(); ++i) {
    if (t <= k[i].time) {
      const float span = k[i].time - k[i - 1].time;
      const float f = span > 0.f ? (t - k[i - 1].time) / span : 1.f;
      return glm::mix(k[i - 1].value, k[i].value, f);
    }
  }
  return k.back().value;
}
}  // namespace

Animator::~Animator() {
  // The world was given a plain pointer to this object, so it must be withdrawn before the object
  // goes.
  if (registered_) world().RemoveTickable(this);
}

void Animator::Reflect(FieldVisitor& v) {
  v.Field("controller", controller);
  v.Field("unscaledTime", unscaledTime);
  v.Field("speed", speed);
}

const AnimController* Animator::Controller() const {
  if (!library_) return nullptr;
  auto it = library_->controllers.find(controller);
  return it == library_->controllers.end() ? nullptr : &it->second;
}

const AnimClip* Animator::Clip() const {
  const AnimController* c = Controller();
  if (!c) return nullptr;
  for (const AnimState& s : c->states) {
    if (s.name != state_) continue;
    auto it = library_->clips.find(s.clip);
    return it == library_->clips.end() ? nullptr : &it->second;
  }
  return nullptr;
}

void Animator::OnActivated() {
  if (!registered_) {
    world().AddTickable(TickPhase::Animate, this);
    registered_ = true;
  }
  GameObject* o = gameObject();
  // Taken once only: on a later showing the object may still stand in an animated pose. With a
  // final offset of 2, a second capture would make 2 the rest and the next run would end at 4.
  if (!restCaptured_) {
    restCaptured_ = true;
    restPosition_ = o->localPosition();
    restScale_ = o->localScale();
    restRotation_ = o->localRotation();
    if (auto* g = o->GetComponent<Graphic>()) restColour_ = g->colour;
  }
  // An animator starts over each time its object is shown.
  const AnimController* c = Controller();
  Enter(c ? c->defaultState : std::string());
  // Shows the first pose at once; events at time 0 wait for the first Tick.
  if (const AnimClip* clip = Clip()) Apply(*clip, 0.f);
}

void Animator::Enter(const std::string& state) {
  // Restarting the same state counts too, which comparing state names would miss.
  ++entries_;
  state_ = state;
  time_ = 0.f;
  fresh_ = true;
  finished_ = false;
}

void Animator::Play(const std::string& state) {
  Enter(state.empty() ? state_ : state);
  if (const AnimClip* clip = Clip()) Apply(*clip, 0.f);
}

void Animator::Resume(const std::string& state, float time, bool finished) {
  Enter(state);
  time_ = time;
  // Events at time 0 are still due only when resuming at the very start.
  fresh_ = time <= 0.f && !finished;
  finished_ = finished;
  if (const AnimClip* clip = Clip()) Apply(*clip, finished ? clip->length : time);
}

void Animator::SetTrigger(const std::string& trigger) {
  const AnimController* c = Controller();
  if (!c) return;
  auto it = c->triggers.find(trigger);
  if (it == c->triggers.end()) {
    world().log().Warning("animator on '" + gameObject()->name() + "' has no trigger '" + trigger + "'");
    return;
  }
  // Unlike Play, this applies no pose; the next Tick does.
  Enter(it->second);
}

void Animator::Apply(const AnimClip& clip, float t) {
  GameObject* o = gameObject();
  for (const AnimTrack& tr : clip.tracks) {
    const glm::vec4 v = Sample(tr, t);
    // Position, scale and rotation build on the rest pose, so a position of 0 or a scale of 1
    // changes nothing. Alpha and colour replace the values of every Graphic on the object.
    switch (tr.property) {
      case AnimTrack::Property::Position: o->SetLocalPosition(restPosition_ + glm::vec3(v)); break;
      case AnimTrack::Property::Scale: o->SetLocalScale(restScale_ * glm::vec3(v)); break;
      case AnimTrack::Property::Rotation: {
        const glm::quat q = EulerDegrees(glm::vec3(v));
        o->SetLocalRotation(restRotation_ * q);
        break;
      }
      case AnimTrack::Property::Alpha:
        for (auto& c : o->components())
          if (auto* g = dynamic_cast<Graphic*>(c.get())) g->alpha = v.x;
        break;
      case AnimTrack::Property::Colour:
        for (auto& c : o->components())
          if (auto* g = dynamic_cast<Graphic*>(c.get())) g->colour = v;
        break;
    }
  }
}

bool Animator::FireEvents(const AnimClip& clip, float from, float to) {
  const unsigned entry = entries_;
  for (const AnimEvent& e : clip.events) {
    // Leaving out the lower end keeps an event on the border of two ticks from firing twice: at
    // 0.1 it belongs to the step ending there, not to the one starting there.
    const bool due = fresh_ ? (e.time >= from && e.time <= to) : (e.time > from && e.time <= to);
    if (!due) continue;
    gameObject()->SendMessage(e.method, e.arg);
    if (entries_ != entry) return false;
  }
  return true;
}

void Animator::Tick(TickPhase, const Time& time) {
  if (!isActiveAndEnabled() || finished_) return;
  const AnimClip* clip = Clip();
  if (!clip) return;
  const float dt = (unscaledTime ? time.unscaledDeltaTime : time.deltaTime) * speed;
  const float from = time_;
  float to = time_ + dt;
  // An event may switch or restart this animator (a handler calling Play or SetTrigger): the
  // new state then starts whole, and nothing of this tick is written over it.
  if (clip->loop) {
    // The lower bound keeps a zero length out of fmod and lets the wrap loop below end.
    const float len = std::max(clip->length, 1e-4f);
    Apply(*clip, std::fmod(to, len));
    // Events up to the end of the clip, then from its start after a wrap.
    if (!FireEvents(*clip, from, std::min(to, len))) return;
    fresh_ = false;
    // One long step may pass the end several times. With length 1, going from 0.9 to 2.3 fires the
    // events after 0.9 up to 1, then 0 to 1, then 0 to 0.3, and stores 0.3.
    while (to >= len) {
      to -= len;
      fresh_ = true;
      if (!FireEvents(*clip, 0.f, std::min(to, len))) return;
      fresh_ = false;
    }
    time_ = to;
    return;
  }
  const float end = std::min(to, clip->length);
  Apply(*clip, end);
  if (!FireEvents(*clip, from, end) || !isActiveAndEnabled()) return;  // switched, or the object was hidden
  fresh_ = false;
  time_ = end;
  if (to >= clip->length) {
    const AnimController* c = Controller();
    std::string next;
    if (c)
      for (const AnimState& s : c->states)
        if (s.name == state_) next = s.next;
    // Once finished, Tick returns early until the next Enter, so the last pose stays. A following
    // state starts at 0; time beyond the clip's end is not carried over.
    if (next.empty()) finished_ = true;
    else Enter(next);
  }
}

}  // namespace polyx
