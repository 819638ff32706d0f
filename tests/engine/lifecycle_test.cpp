// Start-up order, activation, messages, deferred destruction and instances of templates.
#include "engine/engine_fixture.h"

#include "platform/anim/animator.h"

namespace polyx::test {
namespace {

using Lifecycle = EngineTest;

// C is a child of B and comes after it, so the expected order is A, B, C. The last object has no
// Probe; it is there so that the naming rule has something to bind to the "partner" field.
const char* kThreeObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "label": "A", "traceFrames": true}]},
  {"name": "B", "components": [{"type": "Probe", "label": "B", "traceFrames": true}],
   "children": [{"name": "C", "components": [{"type": "Probe", "label": "C", "traceFrames": true}]}]},
  {"name": "partner"}
]})";

TEST_F(Lifecycle, EveryAwakeRunsBeforeAnyStartAndStartOnceBeforeTheFirstUpdate) {
  Start(kThreeObjects);
  // Awake and OnEnable run at Begin, per object, before any frame.
  const std::vector<std::string> begin = Trace();
  // The exact list also shows that no Start has run yet: that waits for the first frame.
  EXPECT_EQ(begin, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}));
  // References are bound before the first Awake.
  EXPECT_TRUE(P("A")->partnerBoundAtAwake);

  // Three frames tell an event that happens once (Start, count 1) from one that repeats (Update,
  // count 3).
  Frames(3);
  for (const char* l : {"A", "B", "C"}) {
    const std::string s = std::string(l) + ".Start";
    EXPECT_EQ(TraceCount(s), 1) << s;
    EXPECT_LT(TraceIndex(s), TraceIndex(std::string(l) + ".Update")) << l;
    EXPECT_EQ(TraceCount(std::string(l) + ".Update"), 3) << l;
    // Compares this Start with the Awake of all three objects, its own included, so a Start
    // squeezed in between two Awakes fails.
    for (const char* other : {"A", "B", "C"}) EXPECT_LT(TraceIndex(std::string(other) + ".Awake"), TraceIndex(s));
  }
  // Updates in creation order, all of them before the LateUpdates.
  const int firstLate = TraceIndex("A.LateUpdate");
  // TraceIndex finds first entries, so these lines compare the first frame only: its three Updates
  // in order, then A's LateUpdate.
  EXPECT_LT(TraceIndex("A.Update"), TraceIndex("B.Update"));
  EXPECT_LT(TraceIndex("B.Update"), TraceIndex("C.Update"));
  EXPECT_LT(TraceIndex("C.Update"), firstLate);
}

TEST_F(Lifecycle, InactiveObjectsWakeOnFirstActivationOnly) {
  Start(R"({"objects": [
    {"name": "Hidden", "active": false, "components": [{"type": "Probe", "label": "H", "traceFrames": true}],
     "children": [{"name": "Kid", "components": [{"type": "Probe", "label": "K"}]}]}
  ]})");
  Frames(2);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // trace.
  EXPECT_TRUE(Trace().empty()) << Trace().front();
  // Kid is not marked inactive itself; it is inactive through its parent.
  EXPECT_FALSE(Obj("Kid")->activeInHierarchy());

  Obj("Hidden")->SetActive(true);
  // Awake and OnEnable at once, the parent's before its child's; Start waits for the frame.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"H.Awake", "H.OnEnable", "K.Awake", "K.OnEnable"}));
  Frames(1);
  EXPECT_EQ(TraceCount("H.Start"), 1);
  EXPECT_EQ(TraceCount("K.Start"), 1);
  EXPECT_LT(TraceIndex("H.Start"), TraceIndex("H.Update"));

  // Hiding and showing again: only OnDisable / OnEnable, never a second Awake or Start.
  Obj("Hidden")->SetActive(false);
  EXPECT_EQ(TraceCount("H.OnDisable"), 1);
  EXPECT_EQ(TraceCount("K.OnDisable"), 1);
  // Taken after hiding, so that the two frames below must leave the count unchanged.
  const int updates = TraceCount("H.Update");
  Frames(2);
  EXPECT_EQ(TraceCount("H.Update"), updates) << "no Update while inactive";
  Obj("Hidden")->SetActive(true);
  Frames(1);
  EXPECT_EQ(TraceCount("H.Awake"), 1);
  EXPECT_EQ(TraceCount("H.Start"), 1);
  // Two is the first activation plus the second showing; the child follows its parent both times.
  EXPECT_EQ(TraceCount("H.OnEnable"), 2);
  EXPECT_EQ(TraceCount("K.OnEnable"), 2);
}

TEST_F(Lifecycle, ObjectShownByAnAwakeAtStartUpIsActivatedOnce) {
  // A start-up Awake that shows a panel made later in the data: the panel's sound plays once.
  AudioClip ding;
  // The clip is registered under the name that Panel's AudioSource refers to, so that a start can
  // be recorded by the audio system.
  ding.name = "ding";
  ding.frames = 4410;
  std::string error;
  ASSERT_TRUE(audio.AddClip(ding, error)) << error;
  // Load without Begin leaves room to install the hook on Manager before its Awake runs.
  Load(R"({"objects": [
    {"name": "Manager", "components": [{"type": "Probe", "label": "M"}]},
    {"name": "Panel", "active": false,
     "components": [{"type": "Probe", "label": "P"}, {"type": "AudioSource", "clip": "ding", "playOnAwake": true}],
     "children": [{"name": "Hint", "components": [{"type": "Probe", "label": "H"}]}]},
    {"name": "Banner", "components": [{"type": "Probe", "label": "B"}]}
  ]})");
  // Manager stands first in the data, so its Awake runs before start-up has reached the other two.
  // Panel is then activated from inside the hook, and start-up must not activate it again when it
  // gets there; Banner is switched off before its own turn.
  P("Manager")->onAwake = [this](Probe&) {
    Obj("Panel")->SetActive(true);
    Obj("Banner")->SetActive(false);
  };
  world.Begin();
  // A second activation would list Panel twice here.
  EXPECT_EQ(audio.TakeStarted(), (std::vector<std::string>{"Panel"}));
  EXPECT_EQ(TraceCount("P.OnEnable"), 1);
  EXPECT_EQ(TraceCount("H.OnEnable"), 1);
  EXPECT_EQ(TraceCount("B.Awake"), 0) << "hidden before its turn came";
  // Banner was never enabled, so hiding it owes no OnDisable.
  EXPECT_EQ(TraceCount("B.OnDisable"), 0);
}

TEST_F(Lifecycle, DisabledBehaviourWakesButIsNotEnabledUntilSwitchedOn) {
  Start(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "A", "enabled": false, "traceFrames": true}]}]})");
  Frames(1);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A.Awake"}));
  // Start was held back along with OnEnable: the first frame traced neither. Switching on adds
  // OnEnable without a second Awake, and the next frame brings Start and then the Updates.
  P("A")->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, SendMessageCallsTheNamedHandlerOnlyOnActiveObjects) {
  Start(R"({"objects": [
    {"name": "On", "components": [{"type": "Probe"}, {"type": "Probe", "label": "second"}]},
    {"name": "Off", "active": false, "components": [{"type": "Probe"}]}
  ]})");
  GameObject* on = Obj("On");
  GameObject* off = Obj("Off");

  EXPECT_TRUE(on->SendMessage("SetNumber", 7));
  // The unchecked cast holds because both components of this object are Probes; adding another
  // type to the scene text would break it.
  for (auto& c : on->components()) EXPECT_EQ(static_cast<Probe*>(c.get())->number, 7) << "every behaviour gets it";
  EXPECT_TRUE(on->SendMessage("OnText", std::string("hello")));
  EXPECT_EQ(P("On")->text, "hello");
  EXPECT_FALSE(on->SendMessage("NoSuchHandler"));
  EXPECT_FALSE(on->SendMessage("SetNumber", std::string("seven"))) << "an argument of the wrong kind is refused";
  EXPECT_EQ(P("On")->number, 7);

  EXPECT_FALSE(off->SendMessage("SetNumber", 3));
  // GetComponent reaches the Probe of an inactive object, which makes it possible to see that the
  // refused message left the field at 0.
  EXPECT_EQ(off->GetComponent<Probe>()->number, 0);
  off->SetActive(true);
  EXPECT_TRUE(off->SendMessage("SetNumber", 3));
  EXPECT_EQ(off->GetComponent<Probe>()->number, 3);

  // A disabled behaviour gets no messages.
  P("On")->SetEnabled(false);
  // The result is not checked, because the object's second Probe is still enabled and can take the
  // message. Only the disabled one's field matters: it keeps the 7 from before.
  on->SendMessage("SetNumber", 9);
  EXPECT_EQ(P("On")->number, 7);
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrame) {
  Start(R"({"objects": [
    {"name": "Killer", "components": [{"type": "Probe", "label": "killer"}]},
    {"name": "Victim", "components": [{"type": "Probe", "label": "victim"}],
     "children": [{"name": "VictimKid", "components": [{"type": "Probe", "label": "kid"}]}]}
  ]})");
  Frames(1);
  GameObject* victim = Obj("Victim");
  // The id is kept because the pointer must not be followed once the frame has ended; looking up
  // the id stays valid.
  const uint64_t victimId = victim->id();
  bool presentInLateUpdate = false;
  P("Killer")->onUpdate = [&](Probe& self) {
    if (GameObject* v = self.world().FindAny("Victim")) self.world().Destroy(v);
  };
  // The lookup by id comes first in the condition, so victim is dereferenced only while the world
  // still holds that object.
  P("Killer")->onLateUpdate = [&](Probe& self) {
    // Marked, not yet gone: the object lives on, its OnDestroy has not run.
    presentInLateUpdate = self.world().FindById(victimId) == victim && victim->destroyed() &&
                          TraceCount("victim.OnDestroy") == 0;
  };
  Frames(1);
  EXPECT_TRUE(presentInLateUpdate);
  EXPECT_EQ(TraceCount("victim.OnDisable"), 1);
  EXPECT_EQ(TraceCount("victim.OnDestroy"), 1);
  EXPECT_EQ(TraceCount("kid.OnDestroy"), 1);
  EXPECT_EQ(world.FindAny("Victim"), nullptr);
  EXPECT_EQ(world.FindAny("VictimKid"), nullptr);
  // Victim takes its child along: three objects less two leaves Killer.
  EXPECT_EQ(world.objects().size(), 1u);
  // With the hooks gone, the two extra frames test one thing, that OnDestroy is not repeated.
  P("Killer")->onUpdate = nullptr;
  P("Killer")->onLateUpdate = nullptr;
  Frames(2);
  EXPECT_EQ(TraceCount("victim.OnDestroy"), 1);
}

TEST_F(Lifecycle, DestroyedObjectIsStillThereUntilTheFrameEnds) {
  Start(R"({"objects": [{"name": "Victim", "components": [{"type": "Probe", "label": "victim"}]}]})");
  GameObject* v = Obj("Victim");
  const uint64_t id = v->id();
  // Called between frames, so the object stays marked until the end of the next frame that runs.
  // After that v dangles and only the id may be used.
  world.Destroy(v);
  EXPECT_TRUE(v->destroyed());
  EXPECT_EQ(world.FindById(id), v) << "still alive until the frame's end";
  EXPECT_EQ(TraceCount("victim.OnDestroy"), 0);
  Frames(1);
  EXPECT_EQ(world.FindById(id), nullptr);
  EXPECT_EQ(TraceCount("victim.OnDestroy"), 1);
}

// The name "partner" occurs both inside the template and in the scene, so binding to the wrong one
// can be detected. Holder stands at x = 10 to tell world from local placement.
const char* kTemplates = R"({
  "templates": {
    "Gem": {"name": "Gem", "components": [{"type": "Probe", "label": "gem"}],
            "children": [{"name": "partner", "position": [0, 1, 0]}, {"name": "slot_0"}, {"name": "slot_1"}]}
  },
  "objects": [{"name": "partner"}, {"name": "Holder", "position": [10, 0, 0]}]
})";

TEST_F(Lifecycle, InstantiateWakesAtOnceWithReferencesBoundInsideTheInstance) {
  Start(kTemplates);
  Frames(1);
  GameObject* outside = Obj("partner");

  // glm::quat takes w first, so (1, 0, 0, 0) is no rotation. The scene's own objects carry no
  // Probe, so the trace holds just this instance's entries.
  GameObject* a = world.Instantiate("Gem", {1, 2, 3}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"gem.Awake", "gem.OnEnable"}));
  GameObject* b = world.Instantiate("Gem", {-1, 0, 0}, glm::quat(1, 0, 0, 0), Obj("Holder"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(TraceCount("gem.Awake"), 2);

  Probe* pa = a->GetComponent<Probe>();
  Probe* pb = b->GetComponent<Probe>();
  EXPECT_TRUE(pa->partnerBoundAtAwake);
  EXPECT_EQ(pa->partner, a->FindChild("partner"));
  EXPECT_EQ(pb->partner, b->FindChild("partner"));
  EXPECT_NE(pa->partner, outside);
  // Stops the test here on a wrong size, since the next line reads element 1.
  ASSERT_EQ(pa->slot.size(), 2u);
  EXPECT_EQ(pa->slot[1], a->FindChild("slot_1"));

  // Placed at the world pose asked for, under the parent given.
  EXPECT_NEAR(a->position().z, 3.f, 1e-5f);
  // The instance is at y = 2 and the template puts its partner 1 above it, which gives 3.
  EXPECT_NEAR(pa->partner->position().y, 3.f, 1e-5f);
  EXPECT_EQ(b->parent(), Obj("Holder"));
  // The position counts as a world position even under a parent: taken as local to Holder it would
  // come out at 10 - 1 = 9.
  EXPECT_NEAR(b->position().x, -1.f, 1e-5f);

  Frames(1);
  // One Start for each instance, held back until the frame after Instantiate.
  EXPECT_EQ(TraceCount("gem.Start"), 2);
}

TEST_F(Lifecycle, InstantiateOfAnUnknownTemplateLogsAndReturnsNull) {
  Start(kTemplates);
  EXPECT_EQ(world.Instantiate("Nope", {}, glm::quat(1, 0, 0, 0)), nullptr);
  EXPECT_TRUE(world.log().HasError("Nope"));
}

// The text is taken by value so that the coroutine owns it after the caller's temporary is gone;
// the world is a reference and must outlive the routine. The entry ends in the frame number seen
// on resuming, as in "routine@4".
Routine NoteNextFrame(World& w, std::string what) {
  co_await NextFrame();
  Trace().push_back(what + "@" + std::to_string(w.time().frameCount));
}

TEST_F(Lifecycle, FrameRunsItsPhasesInOrder) {
  // Contacts of the physics steps, Update, routines, LateUpdate, animator events, destroys.
  Start(R"({
    "animations": {
      "clips": {"flash": {"length": 1, "events": [{"time": 0, "method": "Ping"}]}},
      "controllers": {"Flash": {"states": [{"name": "flash"}]}}
    },
    "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "Ball", "position": [0, 5, 0],
       "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.5},
                      {"type": "Probe", "label": "ball"}]},
      {"name": "Director", "components": [{"type": "Probe", "label": "director"}]},
      {"name": "Flasher", "active": false,
       "components": [{"type": "Probe", "label": "flasher"}, {"type": "Animator", "controller": "Flash"}]},
      {"name": "Doomed", "components": [{"type": "Probe", "label": "doomed"}]}
    ]})");
  // Gets the Starts and the first frames over with before the trace is cleared.
  Frames(2);
  Trace().clear();
  Probe* director = P("Director");
  int step = 0;  // 1: frame N-1, 2: frame N
  // Frame N-1, late: put the ball on the floor so that it touches in frame N's physics step.
  director->onLateUpdate = [&](Probe& self) {
    if (step == 2) Trace().push_back("LateUpdate");
    if (step != 1) return;
    // The floor's top is at y = 0 and the ball's radius is 0.5, so this height just touches.
    // Without gravity the ball would otherwise stay at y = 5.
    Obj("Ball")->SetPosition({0, 0.5f, 0});
    // Started in frame N-1, so its wait for the next frame ends in frame N.
    self.StartRoutine(NoteNextFrame(world, "routine"));
  };
  director->onUpdate = [&](Probe& self) {
    if (step != 2) return;
    Trace().push_back("Update");
    self.StartRoutine(NoteNextFrame(world, "too-early"));  // started now: resumes next frame only
    // The clip's event is at time 0, so it is due in the very frame that shows the object.
    Obj("Flasher")->SetActive(true);
    world.Destroy(Obj("Doomed"));
  };
  step = 1;
  Frames(1);  // N-1
  Trace().clear();
  // Read between the frames and expected in the routine's entry, so the test relies on the counter
  // keeping this value until frame N's routines have run.
  const long n = world.time().frameCount;
  step = 2;
  Frames(1);  // N
  const std::string routine = "routine@" + std::to_string(n);
  std::vector<std::string> phases;
  // Keeps one marker for each phase and drops the rest, such as Flasher's Awake. The rfind test
  // matches the prefix "too-early", so a routine that resumed in the frame it was started in would
  // be kept and fail the comparison.
  for (const std::string& e : Trace())
    if (e == "ball.Collision:Floor" || e == "Update" || e == routine || e == "LateUpdate" || e == "flasher.Ping" ||
        e == "doomed.OnDestroy" || e.rfind("too-early", 0) == 0)
      phases.push_back(e);
  EXPECT_EQ(phases, (std::vector<std::string>{"ball.Collision:Floor", "Update", routine, "LateUpdate", "flasher.Ping",
                                              "doomed.OnDestroy"}));
}

}  // namespace
}  // namespace polyx::test
