// Animators: clips move their object, events call named methods, triggers and next states
// switch clips, Play("") and re-activation start over.
#include "engine/engine_fixture.h"

#include "platform/anim/animator.h"

namespace polyx::test {
namespace {

// One controller with four states. pop runs once and goes on to idle, which loops, while rise and
// sink are reached by trigger and have no next state. The object rests at y = 1 and not at 0, so
// the tests can tell a position track added to the rest position from one that replaces it.
const char* kAnimated = R"({
  "animations": {
    "clips": {
      "pop":  {"length": 0.5, "tracks": [{"property": "scale", "keys": [[0, 0], [0.5, 1]]}],
               "events": [{"time": 0.26, "method": "Ping"}, {"time": 0.5, "method": "SetNumber", "arg": 5}]},
      "idle": {"length": 1, "loop": true, "events": [{"time": 0, "method": "Ping"}]},
      "rise": {"length": 1, "tracks": [{"property": "position", "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]}],
               "events": [{"time": 0, "method": "OnText", "arg": "rising"}]},
      "sink": {"length": 1, "tracks": [{"property": "position", "keys": [[0, 0, 0, 0], [1, 0, -2, 0]]}]}
    },
    "controllers": {
      "Panel": {"default": "pop",
                "states": [{"name": "pop", "next": "idle"}, {"name": "idle"}, {"name": "rise"}, {"name": "sink"}],
                "triggers": {"up": "rise", "down": "sink"}}
    }
  },
  "objects": [
    {"name": "Panel", "position": [0, 1, 0],
     "components": [{"type": "Probe", "label": "panel"}, {"type": "Animator", "controller": "Panel"}]}
  ]})";

class Animators : public EngineTest {
 protected:
  void SetUp() override {
    // The base has to be set up first, because Start and the lookups below work on its world. The
    // pointers are looked up only after the scene has been loaded.
    EngineTest::SetUp();
    Start(kAnimated);
    anim = Comp<Animator>("Panel");
    probe = P("Panel");
    panel = Obj("Panel");
  }
  Animator* anim = nullptr;
  Probe* probe = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(Animators, ClipEventsCallTheirMethodAtTheirTime) {
  EXPECT_EQ(anim->currentState(), "pop");
  EXPECT_NEAR(panel->localScale().x, 0.f, 1e-5f) << "the first pose shows at once";
  // A frame is 1/60 s, so 15 frames end at 0.25 s, just short of the event at 0.26 s, with the
  // scale halfway.
  Frames(15);  // 0.25 s
  EXPECT_EQ(probe->pings, 0);
  EXPECT_NEAR(panel->localScale().x, 0.5f, 1e-3f);
  Frames(1);  // 0.267 s
  EXPECT_EQ(probe->pings, 1);
  Frames(12);
  EXPECT_EQ(probe->pings, 1) << "each event once";
  EXPECT_EQ(probe->number, 0);
  // 31 frames in all, about 0.517 s. The event sits exactly on the clip's last instant, so it must
  // not be lost when the state changes.
  Frames(3);  // past 0.5 s: the end-of-clip event with its argument
  EXPECT_EQ(probe->number, 5);
  EXPECT_NEAR(panel->localScale().x, 1.f, 1e-5f);
}

TEST_F(Animators, NonLoopingClipGoesOnToTheNextStateWhichLoops) {
  Seconds(0.55f);
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_EQ(probe->pings, 2) << "pop's event, then idle's at its start";
  // idle loops with an event at its start: once a second.
  Seconds(1.2f);
  // idle began at 0.5 s and the clock is now at 1.75 s, so it has wrapped once, at 1.5 s. The next
  // two seconds bring the wraps at 2.5 and 3.5 s.
  EXPECT_EQ(probe->pings, 3);
  Seconds(2.f);
  EXPECT_EQ(probe->pings, 5);
  EXPECT_FALSE(anim->finished());
}

TEST_F(Animators, TriggersSwitchStateFromItsStart) {
  Seconds(0.3f);
  anim->SetTrigger("up");
  EXPECT_EQ(anim->currentState(), "rise");
  // The switch takes effect inside SetTrigger, without waiting for a frame. The event at time 0
  // follows on the next frame.
  EXPECT_EQ(anim->stateTime(), 0.f);
  Frames(1);
  EXPECT_EQ(probe->text, "rising") << "the new state's event at time 0";
  Seconds(1.f);
  EXPECT_NEAR(panel->localPosition().y, 3.f, 1e-4f) << "rest position plus the clip's end offset";
  EXPECT_TRUE(anim->finished()) << "no next state: holds the last pose";

  anim->SetTrigger("down");
  Seconds(0.5f);
  // Half of sink's offset of -2 from the rest height of 1 gives 0. Counting from where rise ended,
  // at 3, would give 2, so offsets do not pile up between clips.
  EXPECT_NEAR(panel->localPosition().y, 0.f, 1e-3f);

  // No such trigger exists. The state stays as it was and the log names the trigger.
  anim->SetTrigger("sideways");
  EXPECT_EQ(anim->currentState(), "sink");
  bool warned = false;
  for (const auto& e : world.log().entries()) warned = warned || e.message.find("sideways") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(Animators, PlayEmptyRestartsTheCurrentState) {
  Seconds(0.4f);
  EXPECT_EQ(probe->pings, 1);
  anim->Play("");
  EXPECT_EQ(anim->currentState(), "pop");
  EXPECT_EQ(anim->stateTime(), 0.f);
  EXPECT_NEAR(panel->localScale().x, 0.f, 1e-5f);
  // Takes the restarted clip past 0.26 s again, but not to its end at 0.5 s.
  Seconds(0.3f);
  EXPECT_EQ(probe->pings, 2) << "its events fire again";

  // After a finished clip too.
  anim->SetTrigger("up");
  Seconds(1.5f);
  ASSERT_TRUE(anim->finished());
  // Cleared so that the text found below can only come from the restarted clip's event.
  probe->text.clear();
  anim->Play("");
  EXPECT_FALSE(anim->finished());
  Frames(1);
  EXPECT_EQ(probe->text, "rising");
  // One frame into rise the height is 1 + 2/60, about 1.03. Still holding the old last pose would
  // give 3.
  EXPECT_LT(panel->localPosition().y, 1.1f);
}

TEST_F(Animators, ReactivationStartsOverFromTheDefaultState) {
  anim->SetTrigger("up");
  Seconds(0.5f);
  panel->SetActive(false);
  Seconds(0.5f);
  EXPECT_EQ(anim->currentState(), "rise") << "nothing moves while hidden";
  panel->SetActive(true);
  // Activation itself resets the state and the pose, before any frame has run, so the old pose is
  // not shown for a moment.
  EXPECT_EQ(anim->currentState(), "pop");
  EXPECT_EQ(anim->stateTime(), 0.f);
  EXPECT_NEAR(panel->localScale().x, 0.f, 1e-5f);
  const int pings = probe->pings;
  Seconds(0.3f);
  EXPECT_EQ(probe->pings, pings + 1);
}

// Switches the animator from the handler of an animation event.
struct Switcher : Behaviour {
  using Behaviour::Invoke;
  const char* TypeName() const override { return "Switcher"; }
  bool Invoke(std::string_view name, const Value&) override {
    // Reacts to Ping only while a switch is pending, and otherwise reports the call as not
    // handled.
    if (name != "Ping" || to.empty()) return false;
    const std::string t = to;
    // Cleared before the animator is touched, so a later Ping from the new or restarted clip does
    // not switch again. The copy keeps the name for the calls below.
    to.clear();
    if (t == "restart") animator->Play("");
    else animator->SetTrigger(t);
    return true;
  }
  Animator* animator = nullptr;
  std::string to;  ///< "restart", a trigger, or "" to do nothing
};

TEST_F(Animators, EventMaySwitchOrRestartItsOwnAnimator) {
  Seconds(0.55f);
  ASSERT_EQ(anim->currentState(), "idle");
  auto* sw = panel->AddComponent<Switcher>();
  sw->animator = anim;

  // idle loops; its event at the wrap switches to rise, which starts whole, time-0 event included.
  sw->to = "up";
  // idle wraps at 1.5 s and this runs to 1.65 s, so rise has played for only about 0.15 s and is
  // still the current state.
  Seconds(1.1f);
  EXPECT_EQ(anim->currentState(), "rise");
  EXPECT_EQ(probe->text, "rising") << "the new state's time-0 event ran";

  // pop does not loop; its event at 0.26 s restarts it, and the restart holds.
  anim->Play("pop");
  Seconds(0.1f);
  sw->to = "restart";
  // Crosses the event at 0.26 s and ends at 0.3 s. The restarted clip is then about 0.04 s old,
  // while a lost restart would show 0.3 s and a scale of 0.6.
  Seconds(0.2f);
  EXPECT_TRUE(sw->to.empty()) << "the event fired";
  EXPECT_EQ(anim->currentState(), "pop");
  EXPECT_LT(anim->stateTime(), 0.1f) << "the frame that fired the event does not overwrite the restart";
  EXPECT_LT(panel->localScale().x, 0.25f);
}

}  // namespace
}  // namespace polyx::test
