/*
 * Owns the scene's objects and drives their behaviours through activation, frames and destruction.
 * Awake and OnEnable run at once on activation, while Start waits in a queue for RunStarts; Update
 * and LateUpdate reach only started, enabled behaviours. Destroy marks a subtree and queues it,
 * and FlushDestroys frees it after the frame's other phases. Hooks can add, stop or destroy things
 * while a list is being walked, so loops use indexes or copies, and removed entries are first
 * marked or nulled and erased later.
 */
#include "platform/core/world.h"

#include "platform/scene/physics_system.h"

#include <algorithm>

namespace polyx {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // float frame times summed in double drift by about this
}

World::World() : physics_(std::make_unique<PhysicsSystem>(*this)) {}

World::~World() {
  // The scene ends: every behaviour that woke hears OnDestroy once, while every object still
  // exists, so that a shared instance it published is withdrawn before another world is made.
  const std::vector<GameObject*> live = objectList_;
  for (GameObject* o : live)
    for (auto& c : o->components_)
      if (auto* b = c->AsBehaviour(); b && b->awoken_ && !c->destroyed_) b->OnDestroy();
  // Coroutine frames first: their locals may refer to objects.
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  // Physics keeps pointers to objects, so it goes before they do.
  physics_.reset();
  owned_.clear();
}

// --- objects ---------------------------------------------------------------------

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  owned_.push_back(std::move(obj));
  objectList_.push_back(raw);
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  // Objects made before Begin, inside a template build or under a parent outside the scene get no
  // hooks yet; Begin or BeginSubtree reaches them later.
  raw->inScene_ = begun_ && buildDepth_ == 0 && (!parent || parent->inScene_);
  raw->RefreshActive(parent ? parent->activeInHierarchy_ : true);
  return raw;
}

// Marking the whole subtree now hides it from Find and stops its updates. Only the top is queued,
// because DestroyNow takes the children along. The activity flag stays as it is until then.
void World::Destroy(GameObject* o) {
  if (!o || o->destroyed_) return;
  std::vector<GameObject*> stack{o};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyed_ = true;
    for (GameObject* c : g->children_) stack.push_back(c);
  }
  destroyQueue_.push_back(o);
}

GameObject* World::FindAny(std::string_view name) const {
  for (GameObject* o : objectList_)
    if (!o->destroyed_ && o->name_ == name) return o;
  return nullptr;
}

GameObject* World::Find(std::string_view name) const {
  for (GameObject* o : objectList_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o;
  return nullptr;
}

// Unlike the searches by name, this also returns an object marked as destroyed, until it is freed.
GameObject* World::FindById(uint64_t id) const {
  for (GameObject* o : objectList_)
    if (o->id_ == id) return o;
  return nullptr;
}

GameObject* World::Instantiate(const std::string& templateName, const glm::vec3& pos, const glm::quat& rot,
                               GameObject* parent) {
  if (!templateFactory_) {
    log_.Error("no object templates are loaded; cannot make '" + templateName + "'");
    return nullptr;
  }
  // A counter, not a flag, since a factory may call Instantiate itself: the inner call returns at
  // depth 1 and leaves the hooks to the outer one.
  ++buildDepth_;
  GameObject* root = templateFactory_(*this, templateName, parent);
  --buildDepth_;
  if (!root) {
    log_.Error("no object template named '" + templateName + "'");
    return nullptr;
  }
  // The world pose is set before BeginSubtree, so that Awake sees it.
  root->SetPosition(pos);
  root->SetRotation(rot);
  if (begun_ && buildDepth_ == 0) BeginSubtree(root);
  return root;
}

void World::BeginSubtree(GameObject* root) {
  // Depth first, each object's children taken after its own Awake: that is the order they were
  // made in, and children an Awake adds are included. One object at a time: one that an earlier
  // Awake shows or hides is not yet in the scene, so it gets its hooks once, when its turn comes.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->inScene_) {
      g->inScene_ = true;
      if (g->activeInHierarchy_ && !g->destroyed_) OnObjectActivated(g);
    }
    // Pushed in reverse so that the first child is popped first.
    for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
  }
}

// --- lifecycle --------------------------------------------------------------------

void World::Begin() {
  if (begun_) return;
  // Set before the loop, so that objects an Awake creates under a parent in the scene join it at
  // once.
  begun_ = true;
  // One at a time, as in BeginSubtree: an Awake that shows a later object must not activate it
  // twice (its sounds would play twice). By index: objects an Awake makes are appended, and those
  // not yet in the scene (made under a later object) get their turn too.
  for (size_t i = 0; i < objectList_.size(); ++i) {
    GameObject* o = objectList_[i];
    if (o->inScene_) continue;
    o->inScene_ = true;
    if (o->activeInHierarchy_ && !o->destroyed_) OnObjectActivated(o);
  }
}

void World::OnObjectActivated(GameObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    c->OnActivated();
    if (!o->activeInHierarchy_) return;  // a hook deactivated the object again
    auto* b = c->AsBehaviour();
    if (!b) continue;
    if (!b->awoken_) {
      // Set before the call, so that a nested activation does not run Awake again.
      b->awoken_ = true;
      b->Awake();
      if (!o->activeInHierarchy_ || o->destroyed_) return;
    }
    // enableNotified_ pairs each OnEnable with one OnDisable. An Awake that switches the behaviour
    // off and on has already had OnEnable through OnComponentEnabledChanged, and this test
    // prevents a second.
    if (b->enabled_ && !b->enableNotified_) {
      b->enableNotified_ = true;
      b->OnEnable();
      if (!b->started_) pendingStart_.push_back(b);
    }
  }
}

// Ends the routines even of a disabled behaviour, but leaves its timers, which go on firing while
// the object is inactive.
void World::OnObjectDeactivated(GameObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (auto* b = c->AsBehaviour()) {
      if (b->enableNotified_) {
        b->enableNotified_ = false;
        b->OnDisable();
      }
      StopRoutines(b);
    }
    c->OnDeactivated();
  }
}

void World::OnComponentAttached(Component* c) {
  c->order_ = ++lastComponentOrder_;
  // The order of attachment, across objects, is the order of Update and LateUpdate.
  componentOrder_.push_back(c);
  GameObject* o = c->object_;
  if (!o->inScene_ || !o->activeInHierarchy_) return;
  c->OnActivated();
  auto* b = c->AsBehaviour();
  if (!b) return;
  b->awoken_ = true;
  b->Awake();
  if (b->enabled_ && o->activeInHierarchy_ && !b->enableNotified_) {
    b->enableNotified_ = true;
    b->OnEnable();
    pendingStart_.push_back(b);
  }
}

void World::OnComponentEnabledChanged(Component* c) {
  c->OnEnabledChanged();
  GameObject* o = c->object_;
  auto* b = c->AsBehaviour();
  // Before Awake only the flag matters; activation reads it later.
  if (!b || !o->inScene_ || !o->activeInHierarchy_ || !b->awoken_) return;
  if (b->enabled_ && !b->enableNotified_) {
    b->enableNotified_ = true;
    b->OnEnable();
    if (!b->started_) pendingStart_.push_back(b);
  } else if (!b->enabled_ && b->enableNotified_) {
    b->enableNotified_ = false;
    b->OnDisable();
  }
}

void World::Frame(float unscaledDt, double realDt) {
  time_.unscaledDeltaTime = unscaledDt;
  // A frame of 0.02 at time scale 0.5 gives 0.01; at scale 0 scaled time stands still.
  time_.deltaTime = unscaledDt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDt;
  time_.realtimeSinceStartup += realDt;

  StepPhysics(time_.deltaTime);
  // Runs before the update loop, so that Start precedes the first Update.
  RunStarts();
  const size_t n = componentOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    auto* b = (componentOrder_[i] ? componentOrder_[i]->AsBehaviour() : nullptr);
    if (b && b->started_ && b->enableNotified_ && !b->object_->destroyed_) b->Update();
  }
  RunRoutines();
  RunTimers();
  const size_t m = componentOrder_.size();
  for (size_t i = 0; i < m; ++i) {
    auto* b = (componentOrder_[i] ? componentOrder_[i]->AsBehaviour() : nullptr);
    if (b && b->started_ && b->enableNotified_ && !b->object_->destroyed_) b->LateUpdate();
  }
  for (size_t i = 0; i < tickables_.size(); ++i)
    if (tickables_[i].first == TickPhase::Animate && tickables_[i].second) tickables_[i].second->Tick(TickPhase::Animate, time_);
  for (size_t i = 0; i < tickables_.size(); ++i)
    if (tickables_[i].first == TickPhase::Audio && tickables_[i].second) tickables_[i].second->Tick(TickPhase::Audio, time_);
  // Slots nulled by RemoveTickable are erased only here, after both loops.
  tickables_.erase(std::remove_if(tickables_.begin(), tickables_.end(), [](auto& p) { return p.second == nullptr; }),
                   tickables_.end());
  FlushDestroys();
  // Counted last: a routine armed during this frame carries the current number and so waits for
  // the next.
  ++time_.frameCount;
}

// Runs whole fixed steps and carries the rest over. With a step of 1/60, a frame of 0.04 makes two
// steps and leaves about 0.0067; with a cap of 5, a frame of 0.2 makes five and drops the rest.
void World::StepPhysics(float scaledDt) {
  physicsAccumulator_ += scaledDt;
  int steps = 0;
  while (physicsAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && steps < time_.maxStepsPerFrame) {
    physics_->Step(time_.fixedDeltaTime);
    physicsAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
  }
  // Past the cap the rest is dropped: a slow frame must not snowball into slower ones.
  if (steps == time_.maxStepsPerFrame && physicsAccumulator_ > time_.fixedDeltaTime) physicsAccumulator_ = 0.0;
  // The tolerance lets a step run slightly early, which can leave a tiny negative rest.
  if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;
}

void World::RunStarts() {
  // Start may enable more behaviours; they start in this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    // An entry may be stale: disabled since it was queued, or queued twice. One skipped while
    // disabled is queued again by its next OnEnable.
    if (b->started_ || !b->enableNotified_ || b->object_->destroyed_) continue;
    b->started_ = true;
    b->Start();
  }
  pendingStart_.clear();
}

void World::SetFocus(bool focus) {
  ForEachBehaviour([focus](Behaviour& b) { b.OnApplicationFocus(focus); });
}

void World::Quit() {
  if (quitting_) return;
  quitting_ = true;
  ForEachBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
}

// Reaches behaviours that have had OnEnable without a later OnDisable. Those attached during the
// calls are left out.
void World::ForEachBehaviour(const std::function<void(Behaviour&)>& fn) {
  const size_t n = componentOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    auto* b = (componentOrder_[i] ? componentOrder_[i]->AsBehaviour() : nullptr);
    if (b && b->enableNotified_ && !b->object_->destroyed_) fn(*b);
  }
}

void World::FlushDestroys() {
  // Destroying may queue more (OnDestroy destroying others): drain until empty.
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> q;
    // Swapped out so that OnDestroy can queue more without disturbing the loop.
    q.swap(destroyQueue_);
    for (GameObject* o : q) DestroyNow(o);
  }
  if (componentsDirty_) {
    componentOrder_.erase(std::remove(componentOrder_.begin(), componentOrder_.end(), nullptr), componentOrder_.end());
    componentsDirty_ = false;
  }
}

void World::DestroyNow(GameObject* o) {
  // A child queued alone and then freed with its parent comes up twice. Only the pointer is
  // compared, as the object may no longer exist.
  if (std::find(objectList_.begin(), objectList_.end(), o) == objectList_.end()) return;  // already gone
  // A copy, because each child removes itself from the list as it goes. Children end first, while
  // their parent still exists.
  const std::vector<GameObject*> kids = o->children_;
  for (GameObject* c : kids) DestroyNow(c);
  if (o->activeInHierarchy_) {
    o->activeInHierarchy_ = false;
    if (o->inScene_) OnObjectDeactivated(o);
  }
  for (auto& c : o->components_) {
    if (auto* b = c->AsBehaviour()) {
      if (b->awoken_) b->OnDestroy();
      StopRoutines(b);
      // Timers and the start queue hold plain pointers to the behaviour, so they must let go
      // before it is freed.
      CancelTimers(b);
      pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), b), pendingStart_.end());
    }
    c->destroyed_ = true;
    // Nulled, not erased, to keep the indexes of running loops valid; FlushDestroys closes the
    // gaps.
    std::replace(componentOrder_.begin(), componentOrder_.end(), c.get(), static_cast<Component*>(nullptr));
    componentsDirty_ = true;
  }
  physics_->OnObjectDestroyed(o);  // before the object is freed: physics keeps pointers to it
  o->DetachFromParent();
  objectList_.erase(std::remove(objectList_.begin(), objectList_.end(), o), objectList_.end());
  // Erasing the owner frees the object and its components, so this comes last.
  auto it = std::find_if(owned_.begin(), owned_.end(), [o](auto& p) { return p.get() == o; });
  if (it != owned_.end()) owned_.erase(it);
}

// --- routines and timers ------------------------------------------------------------

RoutineId World::StartRoutine(Behaviour* owner, Routine r) {
  // The handle is now owned here: each path below must store or destroy it.
  Routine::Handle h = r.Release();
  if (!h) return 0;
  if (!owner || !owner->gameObject()->activeInHierarchy() || owner->gameObject()->destroyed()) {
    log_.Warning("a routine cannot start on an inactive object");
    h.destroy();
    return 0;
  }
  const RoutineId id = ++lastRoutineId_;
  routines_.push_back({id, owner, h});
  // Runs up to the first wait before the caller has the id.
  Resume(routines_.size() - 1);
  return id;
}

void World::Resume(size_t index) {
  Routine::Handle h = routines_[index].handle;
  const RoutineId id = routines_[index].id;
  // While this is set, stopping the routine only marks it dead, since a coroutine frame must not
  // be destroyed while it runs. It also keeps RunRoutines from erasing the entry.
  routines_[index].running = true;
  h.resume();
  // The vector may have grown while the routine ran: find the entry again.
  auto it = std::find_if(routines_.begin(), routines_.end(), [id](const RoutineEntry& e) { return e.id == id; });
  it->running = false;
  if (h.done() || it->dead) {
    h.destroy();
    it->handle = {};
    it->dead = true;
    return;
  }
  Arm(*it);
}

// Turns a duration into an end time: 1.5 seconds requested at time 10 ends at 11.5.
void World::Arm(RoutineEntry& e) {
  auto& p = e.handle.promise();
  e.armedFrame = time_.frameCount;
  switch (p.wait) {
    case WaitKind::ScaledSeconds: p.until = time_.time + p.seconds; break;
    case WaitKind::RealSeconds: p.until = time_.realtimeSinceStartup + p.seconds; break;
    default: p.until = 0.0; break;
  }
}

bool World::Due(const RoutineEntry& e) const {
  // The frame test allows one resume per frame: armed in frame 7, even a wait of 0 seconds is due
  // in frame 8 at the earliest.
  if (e.dead || !e.handle || e.armedFrame >= time_.frameCount) return false;
  const auto& p = e.handle.promise();
  switch (p.wait) {
    case WaitKind::ScaledSeconds: return time_.time + kTimeEpsilon >= p.until;
    case WaitKind::RealSeconds: return time_.realtimeSinceStartup + kTimeEpsilon >= p.until;
    default: return true;
  }
}

void World::RunRoutines() {
  // Routines started during this pass have already run to their first wait, so they are left for
  // the next frame.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i)
    if (Due(routines_[i])) Resume(i);
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& e) { return e.dead && !e.running && !e.handle; }),
                  routines_.end());
}

void World::StopRoutine(RoutineId id) {
  for (auto& e : routines_) {
    if (e.id != id || e.dead) continue;
    e.dead = true;
    if (!e.running && e.handle) { e.handle.destroy(); e.handle = {}; }
  }
}

void World::StopRoutines(const Behaviour* owner) {
  for (auto& e : routines_) {
    if (e.owner != owner || e.dead) continue;
    e.dead = true;
    if (!e.running && e.handle) { e.handle.destroy(); e.handle = {}; }
  }
}

void World::AddTimer(Behaviour* owner, std::function<void()> fn, float delay, float interval, bool repeat) {
  // Due in scaled time, so a time scale of 0 holds timers back.
  timers_.push_back({owner, std::move(fn), time_.time + delay, interval, repeat});
}

void World::CancelTimers(const Behaviour* owner) {
  // Only marked, because a timer's own callback may cancel while RunTimers is in its loop.
  for (auto& t : timers_)
    if (t.owner == owner) t.dead = true;
}

void World::RunTimers() {
  const size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    if (timers_[i].dead || time_.time + kTimeEpsilon < timers_[i].due) continue;
    std::function<void()> fn = timers_[i].fn;  // the call may add timers
    // Counts on from the due time, not from now, so lateness does not add up: due at 2.0 with
    // interval 0.5 and run at 2.01, it is next due at 2.5. The minimum keeps an interval of 0
    // moving forward. A late timer fires once per frame until it has caught up.
    if (timers_[i].repeat) timers_[i].due += std::max(timers_[i].interval, 1e-4f);
    else timers_[i].dead = true;
    fn();
  }
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const TimerEntry& t) { return t.dead; }), timers_.end());
}

void World::AddTickable(TickPhase phase, Tickable* t) { tickables_.push_back({phase, t}); }

// Nulls the slot so that a Tick may remove itself or others during the loops in Frame.
void World::RemoveTickable(Tickable* t) {
  for (auto& p : tickables_)
    if (p.second == t) p.second = nullptr;
}

}  // namespace polyx
