// The soak's watch must see each fault it is there for: a wrong kind counter, a state change the
// game does not make, a position that is not a number, an overgrown pool, a level built with
// other than its file's shapes, progress that goes down, a save file that does not load, and a
// controller left over from an earlier run.
#include "app/soak_watch.h"
#include "progress/save_files.h"
#include "progress/score_manager.h"
#include "progress/temp_folder.h"
#include "soak/soak_app.h"

#include "platform/core/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace polyx::test {
namespace {

/// Shapes per level of the fixture levels that these tests play: level 1 places two.
std::vector<int> FixtureShapes() {
  std::vector<int> shapes(320, 0);
  shapes[0] = 2;
  return shapes;
}

/// A game a few frames into level 1, watched from its first frame.
struct Watched {
  explicit Watched(const std::string& data) : game(data), watch(data, FixtureShapes()) {
    watch.BeginLife(*game.app, true);
    game.runner->SetFrameObserver([this] {
      if (fault.empty()) watch.Check(*game.app, true, fault);
    });
    game.Run("start 1");
    game.Run("seconds 0.5");
  }
  /// Checks once more, between frames; returns the fault found, or empty.
  std::string CheckNow() {
    std::string v;
    watch.Check(*game.app, false, v);
    return v;
  }
  SoakApp game;
  SoakWatch watch;
  std::string fault;  ///< the first fault seen after a frame
};

TEST(SoakWatch, APlainLevelStartIsNoFault) {
  TempFolder data;
  Watched w(data.path());
  EXPECT_EQ(w.fault, "");
  EXPECT_EQ(w.CheckNow(), "");
  EXPECT_EQ(w.watch.tally().levelsStarted, 1);
  EXPECT_GT(w.watch.tally().frames, 30);
}

TEST(SoakWatch, EachFaultIsNamed) {
  struct Case {
    const char* what;
    std::function<void(Watched&, const std::string& data)> spoil;
    const char* named;  ///< part of the one line the watch reports
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"a counter off by one", [](Watched&, const std::string&) { GameManager::instance->levelManager->regGObjInt[2] += 1; },
       "counter says"},
      {"paused straight to lost",
       [](Watched& w, const std::string&) {
         w.game.Run("press doPause");
         w.CheckNow();
         GameManager::instance->gameState = GameState::lost;
       },
       "the game went from paused to lost"},
      {"a shape at no position",
       [nan](Watched&, const std::string&) {
         GameManager::instance->levelManager->gameObject()->children().front()->SetPosition({nan, 0.5f, 0.f});
       },
       "has a position that is not a number"},
      {"an overgrown pool",
       [](Watched&, const std::string&) {
         // Shapes made past the pool, as if pooled ones were never reused.
         LevelManager* lm = GameManager::instance->levelManager;
         for (int i = 0; i < 130; ++i) {
           GameObject* o = lm->world().Instantiate("Cube", {0.f, 0.5f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f), nullptr);
           o->SetParent(lm->gameObject(), true);
           o->SetName("Cub");
           o->SetActive(false);
         }
       },
       "more than the 120 the largest board needs"},
      {"a counter that goes down",
       [](Watched& w, const std::string&) {
         GameManager::instance->scoreManager->ach_data[3].collected = 5;
         w.CheckNow();
         GameManager::instance->scoreManager->ach_data[3].collected = 4;
       },
       "collection counter 3 went down from 5 to 4"},
      {"a best score that goes down",
       [](Watched& w, const std::string&) {
         GameManager::instance->scoreManager->score_data[9].world_record = 300;
         w.CheckNow();
         GameManager::instance->scoreManager->score_data[9].world_record = 0;
       },
       "the best score of level 10 went down from 300 to 0"},
      {"a level built with a shape too many",
       [](Watched& w, const std::string&) {
         GameManager* gm = GameManager::instance;
         gm->gameState = GameState::menu;
         w.CheckNow();
         gm->levelManager->CreateObject("Cube", {2.f, 0.5f, 2.f});
         gm->gameState = GameState::running;
       },
       "level 1 started with 3 shapes, but its file places 2"},
      {"a damaged score file", [](Watched&, const std::string& data) { WriteBytes(data + "/sound.dat", {1, 2, 3}); },
       "the score file does not load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder data;
    Watched w(data.path());
    ASSERT_EQ(w.fault, "");
    c.spoil(w, data.path());
    const std::string found = w.CheckNow();
    EXPECT_NE(found.find(c.named), std::string::npos) << found;
  }
}

TEST(SoakWatch, AControllerLeftFromAnEarlierRunIsAFault) {
  TempFolder data;
  SoakWatch watch(data.path(), FixtureShapes());
  std::string v;
  EXPECT_TRUE(watch.BeforeLife(v)) << v;
  SoakApp game(data.path());
  game.Run("frames 1");
  EXPECT_FALSE(watch.BeforeLife(v));
  EXPECT_NE(v.find("still the shared instance"), std::string::npos) << v;
}

}  // namespace
}  // namespace polyx::test
