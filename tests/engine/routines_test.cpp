// Routines and repeating timers against scaled and real time, activation and destruction.
#include "engine/engine_fixture.h"

namespace polyx::test {
namespace {

using Routines = EngineTest;

// A single active object with one Probe: the tests here need no more than a host for routines and
// timers.
const char* kOne = R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "A"}]}]})";

// The counter is a reference, so the coroutine writes to the caller's variable after each wait;
// that variable must outlive the routine.
Routine AfterScaled(float s, int& done) {
  co_await WaitForSeconds(s);
  ++done;
}

Routine AfterReal(float s, int& done) {
  co_await WaitForSecondsRealtime(s);
  ++done;
}

TEST_F(Routines, ScaledWaitStandsStillAtTimeScaleZeroWhileRealtimeWaitGoesOn) {
  Start(kOne);
  Frames(1);
  int scaled = 0, real = 0;
  // Set before the routines start, so no scaled time can count towards the half second.
  world.time().timeScale = 0.f;
  P("A")->StartRoutine(AfterScaled(0.5f, scaled));
  P("A")->StartRoutine(AfterReal(0.5f, real));
  Frames(29);
  EXPECT_EQ(real, 0) << "29 frames are less than half a second";
  Frames(2);
  EXPECT_EQ(real, 1);
  Frames(120);
  EXPECT_EQ(scaled, 0) << "no scaled time has passed";
  EXPECT_EQ(world.time().deltaTime, 0.f);

  // The 151 frames spent at scale zero earn the scaled wait nothing: it still needs its whole half
  // second, which 29 frames miss and 31 reach.
  world.time().timeScale = 1.f;
  Frames(29);
  EXPECT_EQ(scaled, 0);
  Frames(2);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(real, 1);
}

TEST_F(Routines, ScaledWaitFollowsTheTimeScale) {
  Start(kOne);
  int done = 0;
  // At scale 2 one scaled second passes in half a real second, so the 29 and 31 frame bounds of
  // the previous test apply again.
  world.time().timeScale = 2.f;
  P("A")->StartRoutine(AfterScaled(1.f, done));
  Frames(29);
  EXPECT_EQ(done, 0);
  Frames(2);
  EXPECT_EQ(done, 1);
}

Routine Frames3(World& w, std::vector<long>& at) {
  at.push_back(w.time().frameCount);
  co_await NextFrame();
  at.push_back(w.time().frameCount);
  co_await NextFrame();
  at.push_back(w.time().frameCount);
}

TEST_F(Routines, NextFrameResumesInTheNextFrame) {
  Start(kOne);
  Frames(1);
  std::vector<long> at;
  // Started inside an Update: runs to its first wait at once, then one step a frame.
  P("A")->onUpdate = [&](Probe& self) {
    // The routine records its first frame before StartRoutine returns, so the list is no longer
    // empty at the next Update and a second routine is not started.
    if (at.empty()) self.StartRoutine(Frames3(world, at));
  };
  // Read between frames, the count already has the number that the next frame's Update will see.
  const long first = world.time().frameCount;
  Frames(1);
  EXPECT_EQ(at, (std::vector<long>{first}));
  Frames(1);
  EXPECT_EQ(at, (std::vector<long>{first, first + 1}));
  // One step is left for three frames; the two spare ones show that a finished routine adds
  // nothing.
  Frames(3);
  EXPECT_EQ(at, (std::vector<long>{first, first + 1, first + 2}));
}

// The log's length tells how far the routine got: one entry means it reached the wait, two that it
// passed it.
Routine TwoSteps(std::vector<std::string>& log, float wait) {
  log.push_back("first");
  co_await WaitForSeconds(wait);
  log.push_back("second");
}

TEST_F(Routines, DeactivationEndsARoutineWithoutRunningTheRest) {
  Start(kOne);
  std::vector<std::string> log;
  P("A")->StartRoutine(TwoSteps(log, 0.1f));
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  Frames(2);
  // Off and on again with no frame between: the routine must end at the deactivation itself, and
  // reactivation must not revive it.
  Obj("A")->SetActive(false);
  Obj("A")->SetActive(true);
  Seconds(1.f);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));

  // Destruction ends it too; the world keeps running.
  P("A")->StartRoutine(TwoSteps(log, 0.1f));
  world.Destroy(Obj("A"));
  Seconds(1.f);
  // The second "first" comes from the new start; neither routine ever logs "second".
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
}

Routine HideSelfThenGoOn(GameObject* o, std::vector<std::string>& log) {
  co_await NextFrame();
  // SetActive does not unwind the running body, so "hidden" is still logged before the next wait
  // ends it.
  o->SetActive(false);  // ends this very routine at its next wait
  log.push_back("hidden");
  co_await NextFrame();
  log.push_back("after");
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  Start(kOne);
  std::vector<std::string> log;
  P("A")->StartRoutine(HideSelfThenGoOn(Obj("A"), log));
  Frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"hidden"}));
}

TEST_F(Routines, RoutinesCannotStartOnInactiveObjects) {
  Start(kOne);
  std::vector<std::string> log;
  Probe* a = P("A");
  Obj("A")->SetActive(false);
  // An id of 0 means nothing was started; the empty log shows that not even the part before the
  // first wait ran.
  EXPECT_EQ(a->StartRoutine(TwoSteps(log, 0.1f)), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(Routines, StopRoutineEndsOnlyThatRoutine) {
  Start(kOne);
  std::vector<std::string> log1, log2;
  const RoutineId r1 = P("A")->StartRoutine(TwoSteps(log1, 0.1f));
  P("A")->StartRoutine(TwoSteps(log2, 0.1f));
  P("A")->StopRoutine(r1);
  Seconds(0.5f);
  EXPECT_EQ(log1.size(), 1u);
  EXPECT_EQ(log2.size(), 2u);
}

TEST_F(Routines, RepeatingTimerRunsWhileInactiveAndStopsOnDestroy) {
  Start(kOne);
  int calls = 0;
  // Calls fall due at 0.1, 0.35, 0.6, 0.85, 1.1, 1.35 and 1.6 s. The checks at 0.05, 0.15, 0.65
  // and 1.65 s therefore see 0, 1, 3 and 7, well clear of a due time.
  P("A")->InvokeRepeating([&] { ++calls; }, 0.1f, 0.25f);
  Seconds(0.05f);
  EXPECT_EQ(calls, 0);
  Seconds(0.1f);
  EXPECT_EQ(calls, 1);
  Seconds(0.5f);
  EXPECT_EQ(calls, 3);

  Obj("A")->SetActive(false);
  Seconds(1.f);
  EXPECT_EQ(calls, 7) << "deactivation does not stop a repeating timer";

  world.time().timeScale = 0.f;
  Seconds(1.f);
  EXPECT_EQ(calls, 7) << "it runs on scaled time";
  world.time().timeScale = 1.f;

  world.Destroy(Obj("A"));
  Frames(1);
  // Counted one frame after Destroy, so the test does not depend on whether a last call falls in
  // that frame.
  const int atDestroy = calls;
  Seconds(1.f);
  EXPECT_EQ(calls, atDestroy);
}

TEST_F(Routines, CancelInvokeEndsDelayedAndRepeatingCalls) {
  Start(kOne);
  int once = 0, rep = 0;
  P("A")->Invoke([&] { ++once; }, 0.2f);
  P("A")->InvokeRepeating([&] { ++rep; }, 0.f, 0.1f);
  Seconds(0.3f);
  EXPECT_EQ(once, 1);
  const int r = rep;
  // Calls are due at 0, 0.1 and 0.2 s; the one at 0.3 s lies on the edge of the elapsed time,
  // hence a lower bound and not an exact count.
  EXPECT_GE(r, 3);
  P("A")->CancelInvoke();
  Seconds(0.5f);
  EXPECT_EQ(rep, r);
  EXPECT_EQ(once, 1);
}

}  // namespace
}  // namespace polyx::test
