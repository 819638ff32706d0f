// The board's rules inside the running game: the whole app headless in this process, so a test
// can read and nudge the controller and the level manager between frames.
#include "app/game_hooks.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"
#include "platform/scene/rigidbody.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"
#include "shapes/player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

namespace fs = std::filesystem;

class BoardRules : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("polyx-board-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    GameManager::instance = nullptr;  // a previous test's app is gone
    AppConfig config;
    config.headless = true;
    config.scripted = true;
    config.dataDir = dir_.string();
    config.levelsDir = std::string(POLYX_TEST_DATA) + "/gameplay/levels";
    config.seed = 11;
    app_ = std::make_unique<App>();
    std::string error;
    ASSERT_TRUE(app_->Init(config, RegisterGame, error)) << error;
    gm_ = GameManager::instance;
    ASSERT_NE(gm_, nullptr);
    // Past the start-up, which opens the first menu 2.5 s after launch and would hide the play
    // field of a level started before it.
    Frames(200);
  }
  void TearDown() override {
    app_.reset();
    GameManager::instance = nullptr;
    fs::remove_all(dir_);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_->Frame();
  }
  // The level start's own steps, without the menus around it: leave the level (menu first, so
  // that the board may be cleared), build the new one, show the game screen and run.
  void StartLevel(int level) {
    gm_->gameState = GameState::menu;
    lm().ClearTheBoard();
    lm().currentLevel = level;
    ASSERT_TRUE(lm().StartLevel(level)) << "level " << level;
    gm_->SetGameComponents();
    gm_->gameState = GameState::running;
  }
  LevelManager& lm() { return *gm_->levelManager; }
  std::vector<GameObject*> ActiveShapes() {
    std::vector<GameObject*> out;
    for (GameObject* c : lm().gameObject()->children())
      if (c->activeSelf()) out.push_back(c);
    return out;
  }

  fs::path dir_;
  std::unique_ptr<App> app_;
  GameManager* gm_ = nullptr;
};

TEST_F(BoardRules, ASecondControllerRemovesItself) {
  GameObject* second = app_->world().CreateObject("GameManager2");
  second->AddComponent<GameManager>();
  Frames(1);
  EXPECT_EQ(GameManager::instance, gm_);
  EXPECT_EQ(app_->world().FindAny("GameManager2"), nullptr);
  EXPECT_NE(app_->world().FindAny("GameManager"), nullptr);
}

TEST_F(BoardRules, SolvableJudgesTheKindCountsAndShowsTheHint) {
  struct Case {
    std::vector<int> counts;
    bool solvable;
    bool hint;
  };
  const Case cases[] = {
      {{3, 1, 0, 0, 0, 0}, true, true},    // B 3 against 1 single: hard but possible
      {{4, 1, 0, 0, 0, 0}, false, true},   // B 4 > 3 x 1
      {{5, 1, 1, 1, 0, 0}, true, false},   // R 3: 5 <= 6
      {{7, 1, 1, 1, 0, 0}, false, false},  // R 3: 7 > 6
      {{2, 2, 0, 0, 0, 0}, true, false},   // two crowded kinds
      {{1, 1, 0, 0, 0, 0}, true, false},
      {{5, 0, 0, 0, 0, 0}, false, false},  // one kind alone
      {{0, 0, 0, 0, 0, 0}, false, false},
      {{2, 1, 0, 0, 0, 0}, true, false},   // B 2 <= 2 x 1
      {{5, 1, 1, 0, 0, 0}, true, true},    // R 2: 5 > 4 but <= 6
      {{7, 1, 1, 0, 0, 0}, false, true},
  };
  for (const Case& c : cases) {
    gm_->HardToSolveText->SetActive(false);
    lm().regGObjInt = c.counts;
    EXPECT_EQ(lm().Solvable(), c.solvable) << ::testing::PrintToString(c.counts);
    EXPECT_EQ(gm_->HardToSolveText->activeSelf(), c.hint) << ::testing::PrintToString(c.counts);
  }
}

TEST_F(BoardRules, ClearingTheBoardIsRefusedWhileRunningAndPoolsTheShapes) {
  StartLevel(1);
  const size_t children = lm().gameObject()->children().size();
  ASSERT_EQ(ActiveShapes().size(), 2u);
  lm().ClearTheBoard();
  EXPECT_TRUE(app_->world().log().HasError("Don't call ClearTheBoard while game is running"));
  EXPECT_EQ(ActiveShapes().size(), 2u);
  EXPECT_EQ(lm().PolyxObjCount(), 2);

  gm_->gameState = GameState::menu;
  lm().ClearTheBoard();
  EXPECT_TRUE(ActiveShapes().empty());
  EXPECT_EQ(lm().PolyxObjCount(), 0);

  // A second start reuses the pooled shapes of the kinds it needs and makes only the others.
  const std::vector<std::string> before = [&] {
    std::vector<std::string> n;
    for (GameObject* c : lm().gameObject()->children()) n.push_back(c->name());
    return n;
  }();
  StartLevel(1);
  Frames(1);  // new shapes name themselves at their first set-up
  EXPECT_EQ(lm().PolyxObjCount(), 2);
  size_t reused = 0;
  for (GameObject* s : ActiveShapes())
    for (const std::string& n : before) reused += s->name() == n;
  const size_t made = lm().gameObject()->children().size() - children;
  EXPECT_EQ(reused + made, 2u) << "every placed shape is either a pooled one or a new child";
  for (size_t i = children; i < lm().gameObject()->children().size(); ++i)
    EXPECT_GT(lm().gameObject()->children()[i]->name().size(), 3u) << "new shapes take objectName and a number";
}

TEST_F(BoardRules, DisplayedScoreClimbsInLargeStepsFirst) {
  StartLevel(1);
  gm_->scoreManager->levelScore = 1234;
  std::vector<int> seen;
  for (int i = 0; i < 12; ++i) {
    app_->Frame();
    seen.push_back(gm_->_levelScore);
  }
  EXPECT_EQ(seen, (std::vector<int>{500, 1000, 1100, 1200, 1210, 1220, 1230, 1231, 1232, 1233, 1234, 1234}));
  EXPECT_EQ(gm_->levelScoreText->text, "1234");
}

// Two grown shapes of one kind touching at 119 shapes breed the 120th at their midpoint, and the
// level is lost as overpopulated in the same frame. The other 117 shapes stand in as counts: the
// board has no room for them, and only the count takes part in the rule.
TEST_F(BoardRules, BreedingAtTheLimitOverpopulatesTheBoard) {
  StartLevel(185);  // two shapes of different kinds: make them one kind by placing two of the first
  gm_->gameState = GameState::menu;
  lm().ClearTheBoard();
  const std::string kind = lm().polyxObject[0];
  lm().CreateObject(kind, {0.f, 0.5f, -1.f});
  lm().CreateObject(kind, {0.f, 0.5f, 1.f});
  // The stand-ins are of another kind, so the board stays solvable while the pair grows up.
  for (int i = 0; i < 117; ++i) lm().polyxObjPlus(lm().polyxObject[1]);
  gm_->gameState = GameState::running;
  Frames(90);  // grown up, cooldowns run out
  std::vector<GameObject*> pair = ActiveShapes();
  ASSERT_EQ(pair.size(), 2u);
  for (GameObject* s : pair) ASSERT_TRUE(s->GetComponent<Player>()->isMature);
  ASSERT_EQ(gm_->gameState, GameState::running);
  ASSERT_EQ(lm().PolyxObjCount(), 119);
  gm_->scoreManager->moveScore = 0;
  gm_->combo = 0;
  pair[0]->GetComponent<Rigidbody>()->SetVelocity({0.f, 0.f, 6.f});
  for (int i = 0; i < 120 && gm_->gameState == GameState::running; ++i) {
    app_->Frame();
  }
  EXPECT_EQ(gm_->gameState, GameState::lost);
  EXPECT_EQ(gm_->textLostReason->text, "OVERPOPULATED");
  EXPECT_EQ(lm().PolyxObjCount(), 120);
  EXPECT_EQ(gm_->scoreManager->moveScore, 5);
  EXPECT_EQ(gm_->combo, 1);
  const std::vector<GameObject*> now = ActiveShapes();
  ASSERT_EQ(now.size(), 3u);
  GameObject* child = nullptr;
  for (GameObject* s : now)
    if (s != pair[0] && s != pair[1]) child = s;
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->name().substr(0, 3), kind.substr(0, 3));
  EXPECT_FALSE(child->GetComponent<Player>()->isMature) << "the newborn floats while it grows";
  EXPECT_NEAR(child->position().x, 0.f, 0.1f);
  for (GameObject* s : pair) EXPECT_GT(s->GetComponent<Player>()->canMakeChildren, 1.5f) << "both parents cool down";
}

// Level 12 (3 moves, 20 s) won with 14.5 s and 1 move left and 250 points banked: T = 7, so the
// tally ends on 250, 5 X 7 = 35, 10 X 8 = 80, total 365, a new best; each stage with a coin.
TEST_F(BoardRules, WinTallyOfLevelTwelveLineByLine) {
  StartLevel(12);
  lm().timer = 14.5f;
  lm().moves = 1;
  gm_->scoreManager->levelScore = 250;
  gm_->_levelScore = 250;
  gm_->gameState = GameState::winning;
  gm_->GameWin();
  std::vector<std::string> numbers;
  for (int i = 0; i < 300; ++i) {
    app_->Frame();
    const std::string& n = gm_->winPanelScoreNumbers->text;
    if (!n.empty() && (numbers.empty() || numbers.back() != n)) numbers.push_back(n);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{
                         "250",
                         "250\n5 X 7 = 35",
                         "250\n5 X 7 = 35\n10 X 8 = 80",
                         "250\n5 X 7 = 35\n10 X 8 = 80\n\n365",
                         "250\n5 X 7 = 35\n10 X 8 = 80\n\n365\n\n365",
                         "250\n5 X 7 = 35\n10 X 8 = 80\n\n365\n\n365\n365",
                     }));
  EXPECT_TRUE(gm_->hiScoreBool);
  EXPECT_TRUE(gm_->newHiScoreGO->activeSelf());
  EXPECT_TRUE(gm_->FBWinButtonGO->activeSelf()) << "a new best from level 5 on can be shared";
  EXPECT_EQ(gm_->levelText->text, "LEVEL 12\nHISCORE: 365\nGAME SCORE: 365");
  EXPECT_EQ(gm_->scoreManager->lastClearedLevel, 1) << "level 12 is above the highest selectable level";

  // The same total again is no new best: no badge, no share button, nothing to save.
  GameManager::data_save_dirty = false;
  StartLevel(12);
  lm().timer = 14.5f;
  lm().moves = 1;
  gm_->scoreManager->levelScore = 250;
  gm_->gameState = GameState::winning;
  gm_->GameWin();
  for (int i = 0; i < 300; ++i) app_->Frame();
  EXPECT_FALSE(gm_->hiScoreBool);
  EXPECT_FALSE(gm_->newHiScoreGO->activeSelf());
  EXPECT_FALSE(gm_->FBWinButtonGO->activeSelf());
  EXPECT_FALSE(GameManager::data_save_dirty);
  EXPECT_EQ(gm_->gameScore, 365);
}

}  // namespace
}  // namespace polyx::test
