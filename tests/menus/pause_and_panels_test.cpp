// Pause, resume, restart and leave, the end panels' buttons, and the back key on each screen.
#include "menus/menu_run.h"

#include "progress/save_files.h"

#include <gtest/gtest.h>

namespace polyx::test {
namespace {

using nlohmann::json;

// Fixture for tests that need shape names before they can aim a launch: Shapes starts the level
// once just to read them, and the test then puts them into the script of a second run.
class PauseAndPanels : public MenuTest {
 protected:
  /// The names of the shapes that level `level` places (the seed fixes them).
  std::vector<std::string> Shapes(int level) {
    // Shapes leaves the seed at Play's default. A run that uses these names must do the same, or
    // the level may place other shapes.
    const MenuRun r = Play("start " + std::to_string(level) + "\nframes 1\ndump\n", kMenu);
    const std::vector<json> d = r.dumps();
    std::vector<std::string> names;
    if (r.code != 0 || d.empty()) {
      // ADD_FAILURE does not stop the test, so the list comes back empty and the callers'
      // assertions on its size end it.
      ADD_FAILURE() << r.err;
      return names;
    }
    for (const json& s : d[0]["shapes"]) names.push_back(s["name"].get<std::string>());
    return names;
  }
  static constexpr const char* kMenu = "--pref showtutor=0";
};

/// What resuming must leave behind, however it was asked for.
json Resumed(const json& d) {
  // Only these fields are compared, so two resumed games may differ elsewhere in their dumps and
  // still count as equal.
  return {{"state", d["gameState"]},
          {"timeScale", d["timeScale"]},
          {"pauseMenu", IsActive(d, "pauseMenuPanel")},
          {"pauseButton", IsActive(d, "pauseButton")},
          {"pauseMusic", d["audio"]["pauseMusic"]["playing"]},
          {"gameMusic", d["audio"]["inGameMusic"]["playing"]},
          {"gameMusicPaused", d["audio"]["inGameMusic"]["paused"]},
          {"clicked", Sounded(d, "buttonSFX")}};
}

TEST_F(PauseAndPanels, PauseShowsTheCountersAndTheBackKeyResumesExactlyLikeTheResumeButton) {
  // Both runs share this beginning and differ in one command, so a difference after resuming comes
  // from the way it was asked for.
  const std::string begin = "start 1\nseconds 0.5\npress doPause\ndump\n";
  const MenuRun byButton = Play(begin + "press UnPause\nframes 1\ndump\n", kMenu);
  const MenuRun byKey = Play(begin + "key back\nframes 1\ndump\n", kMenu);
  ASSERT_EQ(byButton.code, 0) << byButton.err;
  ASSERT_EQ(byKey.code, 0) << byKey.err;
  const std::vector<json> a = byButton.dumps(), b = byKey.dumps();

  const json& paused = a[0];
  EXPECT_EQ(paused["gameState"], "paused");
  EXPECT_EQ(paused["timeScale"], 0.0);
  EXPECT_TRUE(IsActive(paused, "pauseMenuPanel"));
  EXPECT_FALSE(IsActive(paused, "pauseButton"));
  EXPECT_TRUE(paused["audio"]["pauseMusic"]["playing"].get<bool>());
  // The game music is held, not stopped: after resuming, the same track must report playing and no
  // longer paused.
  EXPECT_TRUE(paused["audio"]["inGameMusic"]["paused"].get<bool>());
  for (int k = 0; k < 6; ++k) EXPECT_EQ(paused["texts"].value("GemCntPausePanel_" + std::to_string(k), "?"), "0");

  EXPECT_EQ(Resumed(a[1]), Resumed(b[1]));
  // Equality alone would also pass if both ways went wrong alike, so one of them is checked
  // against the fixed values too.
  EXPECT_EQ(Resumed(a[1]), (json{{"state", "running"}, {"timeScale", 1.0}, {"pauseMenu", false}, {"pauseButton", true},
                                 {"pauseMusic", false}, {"gameMusic", true}, {"gameMusicPaused", false},
                                 {"clicked", true}}));
}

TEST_F(PauseAndPanels, TheBackKeyDuringPlayPausesAndDoesNothingOnTheMainMenu) {
  // Three dumps: the main menu, the same menu after the back key, and level 1 after the back key.
  const MenuRun r = Play("seconds 2.6\ndump\nkey back\nframes 1\ndump\nstart 1\nkey back\nframes 1\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["active"], d[1]["active"]) << "the main menu ignores the back key";
  EXPECT_FALSE(Sounded(d[1], "buttonSFX"));
  EXPECT_EQ(d[2]["gameState"], "paused");
  EXPECT_TRUE(IsActive(d[2], "pauseMenuPanel"));
}

TEST_F(PauseAndPanels, TheBackKeyClosesTheFirstStartsTutorial) {
  // Leaves out kMenu on purpose: with showtutor=0 there would be no tutorial for the back key to
  // close.
  const MenuRun r = Play("seconds 2.6\nkey back\nframes 1\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const json d = r.dumps().at(0);
  EXPECT_FALSE(IsActive(d, "tutorPanel"));
  EXPECT_TRUE(IsActive(d, "mainMenuPanel"));
}

// Restarting from the pause menu is another start of the same level: the time scale is back to 1,
// the board is rebuilt, and the game music goes on without a new fade.
TEST_F(PauseAndPanels, RestartFromThePauseMenuStartsTheSameLevelAgain) {
  // Four dumps: d[0] in play, d[1] paused, d[2] right after the restart tap, d[3] once the level
  // runs again.
  const MenuRun r = Play("start 1\nseconds 0.5\ndump\npress doPause\ndump\npress pauseMenuRestartClick\ndump\n"
                         "until running 5\ndump\n",
                         kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["level"]["stuckCounter"], 0);
  EXPECT_EQ(d[2]["gameState"], "menu") << "menu from the tap until the level runs";
  EXPECT_EQ(d[2]["timeScale"], 1.0);
  const json& again = d[3];
  EXPECT_EQ(again["level"]["current"], 1);
  EXPECT_EQ(again["level"]["stuckCounter"], 1) << "counted as another start of the same level";
  EXPECT_EQ(again["level"]["moves"], 4);
  int placed = 0;
  // The dump also lists shapes that are not active, so the array's size would not give the number
  // on the board.
  for (const json& s : again["shapes"]) placed += s["active"].get<bool>() ? 1 : 0;
  EXPECT_EQ(placed, 2);
  EXPECT_FALSE(IsActive(again, "pauseMenuPanel"));
  EXPECT_TRUE(IsActive(again, "pauseButton"));
  EXPECT_TRUE(again["audio"]["inGameMusic"]["playing"].get<bool>());
  // Sounded covers only the time since the previous dump. Checking d[2] and d[3] together spans
  // everything from the pause to the running level.
  EXPECT_FALSE(Sounded(d[2], "inGameMusic") || Sounded(again, "inGameMusic")) << "the game music is not restarted";
  EXPECT_GE(again["audio"]["inGameMusic"]["volume"].get<double>(), d[0]["audio"]["inGameMusic"]["volume"].get<double>())
      << "no new fade from silence";
}

// Leaving from the pause menu goes to the level selection on the level just played, brings the
// menu music back from silence, and writes the counters when they changed.
TEST_F(PauseAndPanels, LeavingFromThePauseMenuSavesTheCountersWhenTheyChanged) {
  // This run uses the same data folder, so the later check that audio.dat is absent covers it as
  // well.
  const std::vector<std::string> names = Shapes(2);
  ASSERT_EQ(names.size(), 3u);
  // Nothing cleared: nothing to write.
  MenuRun r = Play("start 2\nseconds 0.5\npress doPause\npress pauseMenuExitClick\nframes 1\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  json d = r.dumps().at(0);
  EXPECT_EQ(d["gameState"], "menu");
  EXPECT_TRUE(IsActive(d, "levelSelectionPanel"));
  EXPECT_EQ(d["texts"].value("inputField", ""), "2");
  EXPECT_TRUE(d["audio"]["introMusic"]["playing"].get<bool>());
  // The dump comes one frame after leaving, when a fade that began at zero can hardly have risen.
  EXPECT_LT(d["audio"]["introMusic"]["volume"].get<double>(), 0.1) << "the menu music fades in from silence";
  EXPECT_FALSE(d["audio"]["inGameMusic"]["playing"].get<bool>());
  EXPECT_FALSE(DataExists("audio.dat"));

  // Two shapes cleared, then left before the move settles.
  r = Play("start 2\nseconds 0.5\nlaunch " + names[0] + " at " + names[1] + " 12\nframes 12\ndump\n"
           "press doPause\npress pauseMenuExitClick\nframes 1\ndump\n",
           kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d2 = r.dumps();
  // Twelve frames must be enough for the hit but too few for the move to end. If the level were
  // already over, the pause menu would not be what saved the counters.
  ASSERT_EQ(d2[0]["gameState"], "running") << "still playing when paused";
  int cleared = 0;
  // Adds up the counters of all kinds, so the test need not know which kind the two shapes are.
  for (const json& c : d2[0]["score"]["collected"]) cleared += c.get<int>();
  ASSERT_EQ(cleared, 2) << "the launch should have cleared two shapes by now";
  EXPECT_EQ(d2[1]["gameState"], "menu");
  const SaveFileLoad<AchData> saved = LoadAchFile(data_.string());
  // Records are compared only after a successful load; a missing or rejected file ends the test
  // here with its reason.
  ASSERT_EQ(saved.status, SaveFileStatus::kLoaded) << saved.reason;
  // The expected values come from the game's own dump after leaving, so the file must match what
  // the player had at that moment.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(saved.records[k].collected, d2[1]["score"]["collected"][k].get<int>()) << k;
}

TEST_F(PauseAndPanels, EndPanelButtonsLeadToTheNextLevelOrBackToTheSelection) {
  const std::vector<std::string> names = Shapes(1);
  ASSERT_EQ(names.size(), 2u);
  // Level 1 places two shapes, so launching one at the other clears the board with a single move.
  // The four seconds after the win let the panel appear before a button is pressed. Every run
  // below replays this from the start, as each Play is a new process.
  const std::string win = "start 1\nseconds 0.5\nlaunch " + names[0] + " at " + names[1] + " 10\nuntil winning 5\nseconds 4\n";

  MenuRun r = Play(win + "dump\npress WinOnExitClick\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<json> d = r.dumps();
  EXPECT_TRUE(IsActive(d[0], "winPanel"));
  EXPECT_TRUE(IsActive(d[1], "levelSelectionPanel"));
  // Level 1 was played, so the field must read 2; a lost level keeps its own number instead.
  EXPECT_EQ(d[1]["texts"].value("inputField", ""), "2") << "leaving a won level selects the next";
  EXPECT_EQ(d[1]["gameState"], "menu");

  // The back key on the win panel leaves it the same way.
  r = Play(win + "key back\nframes 1\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.dumps().at(0)["texts"].value("inputField", ""), "2");

  // Next starts level 2; play again starts level 1 again.
  r = Play(win + "press WinNextClick\nuntil running 5\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.dumps().at(0)["level"]["current"], 2);
  r = Play(win + "press LostWinRestartClick\nuntil running 5\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.dumps().at(0)["level"]["current"], 1);
  // Play again counts as a repeated start of the same level, as restarting from the pause menu
  // does, so the counter goes from 0 to 1.
  EXPECT_EQ(r.dumps().at(0)["level"]["stuckCounter"], 1);
}

TEST_F(PauseAndPanels, LeavingTheLostPanelSelectsTheLevelJustLost) {
  // Level 4 allows one move: a launch into the frame leaves no move and the level is lost.
  const std::vector<std::string> names = Shapes(4);
  // names[0] is used in the script below, so an empty list has to stop the test first.
  ASSERT_FALSE(names.empty());
  // Direction 1 0 points along x only, and the force of 3 is low. The 3.5 seconds after the loss
  // give the panel time to show, so the first dump sees it and the back key acts on it.
  const MenuRun r = Play("start 4\nseconds 0.5\nlaunch " + names[0] + " dir 1 0 3\nuntil lost 10\nseconds 3.5\ndump\n"
                         "key back\nframes 1\ndump\n",
                         "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_TRUE(IsActive(d[0], "lostPanel"));
  EXPECT_TRUE(IsActive(d[1], "levelSelectionPanel"));
  EXPECT_EQ(d[1]["texts"].value("inputField", ""), "4");
}

}  // namespace
}  // namespace polyx::test
