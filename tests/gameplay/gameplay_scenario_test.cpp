// A level played from outside through the scenario runner: the game binary runs headless on small
// fixture levels, and every check reads the dump of the live game.
#include "gameplay/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

using nlohmann::json;

class Gameplay : public ScenarioTest {};

// A launch of one shape into a shape of another kind clears both: both are counted, the move is
// worth 10, the floating text shows "+10", and the points reach the level score only when the
// text's animation ends. The board is empty, so the level is won and the tally runs.
TEST_F(Gameplay, LaunchIntoAnotherKindClearsBothAndBanksTenWhenTheTextLands) {
  const std::vector<std::string> names = ShapeNames(1);
  ASSERT_EQ(names.size(), 2u);
  std::string script = "start 1\nseconds 1\nlaunch " + names[0] + " at " + names[1] + " 10\n";
  script += "until winning 5\ndump\n";
  for (int i = 0; i < 300; ++i) script += "frames 1\ndump\n";
  const RunResult r = Run(script);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  const json& won = d.at(0);
  EXPECT_EQ(won["gameState"], "winning");
  EXPECT_EQ(won["texts"].value("text3D1", ""), "+10");
  EXPECT_EQ(won["score"]["levelScore"], 0) << "banked only when the text lands";
  EXPECT_EQ(won["score"]["moveScore"], 0);
  EXPECT_FALSE(won["texts"].contains("cmbAnimatedText")) << "a combo of 2 shows no combo text";
  EXPECT_EQ(won["level"]["counts"], json::array({0, 0, 0, 0, 0, 0}));
  int collected = 0;
  for (const json& c : won["score"]["collected"]) collected += c.get<int>();
  EXPECT_EQ(collected, 2);
  for (const json& s : won["shapes"]) EXPECT_FALSE(s["active"].get<bool>());
  // Each cleared shape leaves a removal effect where it was, which removes itself after 3 s.
  EXPECT_EQ(std::count(won["active"].begin(), won["active"].end(), "DestroyEffect"), 2);
  EXPECT_EQ(std::count(d.back()["active"].begin(), d.back()["active"].end(), "DestroyEffect"), 0);

  // The text lands: +10 banked with the cash sound, the display follows one step a frame.
  size_t landed = 0;
  for (size_t i = 1; i < d.size() && !landed; ++i)
    if (d[i]["score"]["levelScore"] == 10) landed = i;
  ASSERT_GT(landed, 0u);
  EXPECT_TRUE(std::find(d[landed]["sounds"].begin(), d[landed]["sounds"].end(), "cashe") != d[landed]["sounds"].end());

  // The tally: level 1 has 4 moves and 15 s; one move used gives a moves bonus of 90.
  const json& last = d.back();
  const double timer = last["level"]["timer"].get<double>();
  const int tenths = static_cast<int>(timer / 15.0 * 10.0);
  const int total = 10 + 5 * tenths + 90;
  EXPECT_EQ(last["score"]["hiscore"], total);
  EXPECT_EQ(last["score"]["gameScore"], total);
  EXPECT_EQ(last["score"]["lastClearedLevel"], 2) << "winning the highest selectable level unlocks the next";
  EXPECT_EQ(last["texts"].value("winPanelScoreText", ""),
            "SCORE:\nTIME BONUS:\nMOVES BONUS:\n\nTOTAL:\n\nHISCORE:\nGAME SCORE:");
  EXPECT_EQ(last["texts"].value("winPanelScoreNumbers", ""),
            "10\n5 X " + std::to_string(tenths) + " = " + std::to_string(5 * tenths) + "\n10 X 9 = 90\n\n" +
                std::to_string(total) + "\n\n" + std::to_string(total) + "\n" + std::to_string(total));

  // Line by line: the label column grows 1, 2, 3, 5, 7, 8 lines, one coin per stage.
  std::vector<int> lineCounts;
  int coins = 0;
  std::string prev;
  for (const json& x : d) {
    for (const json& s : x["sounds"]) coins += s == "coin";
    const std::string labels = x["texts"].value("winPanelScoreText", "");
    if (!labels.empty() && labels != prev) lineCounts.push_back(static_cast<int>(std::count(labels.begin(), labels.end(), '\n')) + 1);
    prev = labels;
  }
  EXPECT_EQ(lineCounts, (std::vector<int>{1, 2, 3, 5, 7, 8}));
  EXPECT_EQ(coins, 6);
  EXPECT_EQ(last["texts"].value("GemCntWinPanel_0", "?"), std::to_string(last["score"]["collected"][0].get<int>()));
}

// Three clears in one move: the combo text reads "Combo 2 X 15", the floating text "+30", and
// the displayed score climbs 10, 20, 21, … 30, never past the banked total.
TEST_F(Gameplay, ComboOfThreeMultipliesAndTheDisplayClimbsInSteps) {
  const std::vector<std::string> names = ShapeNames(2);
  ASSERT_EQ(names.size(), 3u);
  std::string script = "start 2\nseconds 1\nlaunch " + names[0] + " at " + names[1] + " 20\nuntil winning 5\ndump\n";
  for (int i = 0; i < 200; ++i) script += "frames 1\ndump\n";
  const RunResult r = Run(script);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["texts"].value("cmbAnimatedText", ""), "Combo 2 X 15");
  EXPECT_EQ(d[0]["texts"].value("text3D1", ""), "+30");
  EXPECT_EQ(d[0]["score"]["mul"], 2);
  EXPECT_EQ(d[0]["score"]["combo"], 0);
  std::vector<int> shown;
  for (const json& x : d) {
    const int v = x["score"]["displayed"].get<int>();
    if (shown.empty() || shown.back() != v) shown.push_back(v);
    EXPECT_LE(v, x["score"]["levelScore"].get<int>());
  }
  std::vector<int> want{0, 10, 20};
  for (int v = 21; v <= 30; ++v) want.push_back(v);
  EXPECT_EQ(shown, want);
}

// The last move used without a clear: the level is lost with "No more moves!", and only once
// every shape has slowed below 0.8.
TEST_F(Gameplay, NoMoreMovesComesOnlyAfterTheBoardSettles) {
  const std::vector<std::string> names = ShapeNames(4);
  ASSERT_EQ(names.size(), 3u);
  const RunResult r = Run("start 4\nseconds 1\nlaunch " + names[0] + " dir 0 -1 5\ndump\nuntil lost 10\ndump\nseconds 3\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["gameState"], "running") << "the shape is still moving";
  EXPECT_EQ(d[0]["level"]["moves"], 0);
  for (const json& s : d[1]["shapes"]) EXPECT_LE(s["speed"].get<double>(), 0.8) << s["name"];
  EXPECT_EQ(d[2]["texts"].value("textLostReason", ""), "No more moves!");
  EXPECT_TRUE(std::find(d[2]["active"].begin(), d[2]["active"].end(), "lostPanel") != d[2]["active"].end());
}

// Three shapes of one kind and two singles can still be cleared; once the singles clear each
// other, the settled board holds one kind only and the level is lost as unsolvable.
TEST_F(Gameplay, ClearingTheLastOtherKindsLeavesAnUnsolvableBoard) {
  const std::vector<std::string> names = ShapeNames(3);
  ASSERT_EQ(names.size(), 5u);
  const RunResult r = Run("start 3\nseconds 1\ndump\nlaunch " + names[3] + " at " + names[4] +
                          " 6\ndump\nuntil lost 10\nseconds 3\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["gameState"], "running") << "3 of a kind against 2 singles is solvable";
  EXPECT_EQ(d[1]["gameState"], "running");
  EXPECT_EQ(d[2]["texts"].value("textLostReason", ""), "Unsolvable");
  EXPECT_EQ(d[2]["level"]["moves"], 2);
  int collected = 0;
  for (const json& c : d[2]["score"]["collected"]) collected += c.get<int>();
  EXPECT_EQ(collected, 2);
}

// The clock runs out: the frame drops away, the camera shakes and the ticking stops, but the
// level goes on, and clearing the board afterwards still wins it.
TEST_F(Gameplay, TimeOutDropsTheFrameAndALaterClearStillWins) {
  const std::vector<std::string> names = ShapeNames(185);
  ASSERT_EQ(names.size(), 2u);
  const RunResult r = Run("start 185\nseconds 4.5\ndump\nseconds 0.7\ndump\nseconds 0.5\ndump\nlaunch " + names[0] +
                          " at " + names[1] + " 6\nuntil winning 5\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_TRUE(d[0]["audio"]["ticking"]["playing"].get<bool>()) << "ticking in the last 6 s";
  EXPECT_TRUE(d[0]["board"]["frameKinematic"].get<bool>());
  EXPECT_EQ(d[1]["gameState"], "running");
  EXPECT_FALSE(d[1]["board"]["frameKinematic"].get<bool>());
  EXPECT_FALSE(d[1]["audio"]["ticking"]["playing"].get<bool>());
  EXPECT_TRUE(std::find(d[1]["sounds"].begin(), d[1]["sounds"].end(), "fallingFrame") != d[1]["sounds"].end());
  EXPECT_NE(d[1]["board"]["cameraPos"], d[0]["board"]["cameraPos"]) << "the camera shakes";
  EXPECT_LT(d[2]["board"]["frameY"].get<double>(), -1.0) << "the frame falls";
  EXPECT_EQ(d[2]["gameState"], "running");
  EXPECT_EQ(d[3]["gameState"], "winning");
}

// After the time-out a shape shot over the edge ends the level once with "Fallen off the edge",
// and a fallen shape is not counted into the collection.
TEST_F(Gameplay, ShapeOffTheEdgeLosesOnceWithoutCounting) {
  const std::vector<std::string> names = ShapeNames(186);
  ASSERT_EQ(names.size(), 2u);
  const RunResult r = Run("start 186\nseconds 5.5\nlaunch " + names[0] + " dir 1 0 30\nuntil lost 5\ndump\nseconds 3.5\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[1]["texts"].value("textLostReason", ""), "Fallen off the edge");
  EXPECT_EQ(d[1]["score"]["collected"], json::array({0, 0, 0, 0, 0, 0}));
  int lossJingles = 0;
  for (const json& x : d)
    for (const json& snd : x["sounds"]) lossJingles += snd == "gameOverMusic";
  EXPECT_EQ(lossJingles, 1) << "the loss sequence runs once";
}

// The clock text and the second hand at the first running frame and a second later.
TEST_F(Gameplay, ClockTextAndHandsFollowTheTimer) {
  const RunResult r = Run("start 1\nframes 1\ndump\nseconds 1\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["texts"].value("timerText", ""), "00:15");
  EXPECT_NEAR(d[0]["clockHands"]["second"].get<double>(), 5.0, 0.01) << "-6 x 15 + 95";
  EXPECT_NEAR(d[0]["clockHands"]["minute"].get<double>(), 0.0, 0.01) << "no whole minute: the minute hand stays";
  EXPECT_EQ(d[1]["texts"].value("timerText", ""), "00:14");
  const double timer = d[1]["level"]["timer"].get<double>();
  double want = -6.0 * timer + 95.0;
  while (want < 0) want += 360.0;
  // The hand shows the timer as the frame loop read it, before the clock's own step of the frame.
  EXPECT_NEAR(d[1]["clockHands"]["second"].get<double>(), want, 6.0 / 60.0 + 0.01);
}

// A level file with bad pairs: each is skipped with an error naming the file and its line; a
// carriage return before the line feed is accepted.
TEST_F(Gameplay, BadLevelLinesAreSkippedWithALoggedError) {
  const RunResult r = Run("start 5\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const json d = r.dumps().at(0);
  EXPECT_EQ(d["shapes"].size(), 2u);
  std::vector<std::string> errors;
  for (const json& e : d["errors"]) errors.push_back(e.get<std::string>());
  ASSERT_EQ(errors.size(), 2u) << r.err;
  EXPECT_NE(errors[0].find("level005"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("1"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("level005"), std::string::npos) << errors[1];
  EXPECT_NE(errors[1].find("4"), std::string::npos) << errors[1];
}

// A missing or empty level is never played, so it can never count as won: the start fails and
// the log names the level.
TEST_F(Gameplay, MissingOrEmptyLevelFailsToStartAndNamesTheLevel) {
  struct Case { int level; const char* name; };
  for (const Case c : {Case{7, "level007"}, Case{8, "level008"}}) {
    const RunResult r = Run("start " + std::to_string(c.level) + "\n");
    EXPECT_NE(r.code, 0) << c.name;
    EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be started"), std::string::npos) << r.err;
  }
  // The game is still in the menu afterwards, with nothing won or stored.
  const RunResult r = Run("start 1\nstart 1\nstart 1\ndump\nstart 10\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["level"]["stuckCounter"], 2) << "the same level started three times";
  EXPECT_EQ(d[1]["level"]["stuckCounter"], 0) << "a different level";
}

// Two fingers hold two shapes at once: each aims on its own, lifting one launches only that one,
// and the cancel button stays until the second finger lifts.
TEST_F(Gameplay, TwoFingersAimAndLaunchTwoShapes) {
  const RunResult names = Run("start 10\nframes 50\ndump\n");
  ASSERT_EQ(names.code, 0) << names.err;
  const json s = names.dumps().at(0)["shapes"];
  const auto px = [&](int i, int axis) { return std::to_string(static_cast<int>(s[i]["screen"][axis].get<double>())); };
  std::string script = "start 10\nframes 50\n";
  script += "touch down 1 " + px(0, 0) + " " + px(0, 1) + "\ntouch down 2 " + px(1, 0) + " " + px(1, 1) + "\nframes 1\n";
  script += "touch move 1 " + px(0, 0) + " " + std::to_string(std::stoi(px(0, 1)) + 60) + "\n";
  script += "touch move 2 " + px(1, 0) + " " + std::to_string(std::stoi(px(1, 1)) + 60) + "\nframes 1\ndump\n";
  script += "touch up 1 " + px(0, 0) + " " + std::to_string(std::stoi(px(0, 1)) + 60) + "\nframes 1\ndump\n";
  script += "touch up 2 " + px(1, 0) + " " + std::to_string(std::stoi(px(1, 1)) + 60) + "\nframes 1\ndump\n";
  const RunResult r = Run(script);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  auto active = [](const json& x, const char* name) {
    return std::find(x["active"].begin(), x["active"].end(), name) != x["active"].end();
  };
  EXPECT_TRUE(active(d[0], "cancelButton"));
  EXPECT_EQ(d[0]["level"]["moves"], 3);
  EXPECT_EQ(d[1]["level"]["moves"], 2) << "the first finger lifted";
  EXPECT_GT(d[1]["shapes"][0]["speed"].get<double>(), 1.0);
  EXPECT_LT(d[1]["shapes"][1]["speed"].get<double>(), 0.8) << "still held";
  EXPECT_TRUE(active(d[1], "cancelButton"));
  EXPECT_EQ(d[2]["level"]["moves"], 1);
  EXPECT_GT(d[2]["shapes"][1]["speed"].get<double>(), 1.0);
  EXPECT_FALSE(active(d[2], "cancelButton"));
}

// The cancel button releases a held shape at its finger's next touch: the button hides, and
// lifting the finger afterwards launches nothing.
TEST_F(Gameplay, CancelButtonReleasesTheHeldShapeWithoutALaunch) {
  const RunResult names = Run("start 10\nframes 50\ndump\n");
  ASSERT_EQ(names.code, 0) << names.err;
  const json s = names.dumps().at(0)["shapes"];
  const std::string x = std::to_string(static_cast<int>(s[0]["screen"][0].get<double>()));
  const int y = static_cast<int>(s[0]["screen"][1].get<double>());
  const std::string down = x + " " + std::to_string(y), pulled = x + " " + std::to_string(y + 60);
  const RunResult r = Run("start 10\nframes 50\ntouch down 1 " + down + "\nframes 1\ntouch move 1 " + pulled +
                          "\nframes 1\ndump\npress DoCancelAllMoves\ntouch stay 1 " + pulled +
                          "\nframes 1\ndump\ntouch up 1 " + pulled + "\nframes 1\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  auto active = [](const json& j, const char* name) {
    return std::find(j["active"].begin(), j["active"].end(), name) != j["active"].end();
  };
  EXPECT_TRUE(active(d[0], "cancelButton"));
  EXPECT_FALSE(active(d[1], "cancelButton"));
  EXPECT_EQ(d[2]["level"]["moves"], 3);
  EXPECT_LT(d[2]["shapes"][0]["speed"].get<double>(), 0.8);
  EXPECT_TRUE(std::find(d[2]["sounds"].begin(), d[2]["sounds"].end(), "shoot") == d[2]["sounds"].end());
}

// The last move clears the board: the win comes first, not "No more moves!".
TEST_F(Gameplay, LastMoveThatClearsTheBoardWins) {
  const std::vector<std::string> names = ShapeNames(311);  // 2 moves
  ASSERT_EQ(names.size(), 2u);
  const RunResult r = Run("start 311\nseconds 1\nlaunch " + names[0] + " dir 1 0 2\nseconds 1.5\ndump\nlaunch " +
                          names[0] + " at " + names[1] + " 10\nseconds 2\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["gameState"], "running");
  EXPECT_EQ(d[0]["level"]["moves"], 1);
  EXPECT_EQ(d[1]["level"]["moves"], 0);
  EXPECT_EQ(d[1]["gameState"], "winning");
}

// Losing the focus forgets every hold: lifting the finger afterwards launches nothing.
TEST_F(Gameplay, FocusLossForgetsHeldShapes) {
  const RunResult names = Run("start 10\nframes 50\ndump\n");
  ASSERT_EQ(names.code, 0) << names.err;
  const json s = names.dumps().at(0)["shapes"];
  const std::string x = std::to_string(static_cast<int>(s[0]["screen"][0].get<double>()));
  const int y = static_cast<int>(s[0]["screen"][1].get<double>());
  const std::string pulled = x + " " + std::to_string(y + 60);
  const RunResult r = Run("start 10\nframes 50\ntouch down 1 " + x + " " + std::to_string(y) +
                          "\nframes 1\ntouch move 1 " + pulled + "\nframes 1\ndump\nfocus false\nframes 1\nfocus true\n" +
                          "touch up 1 " + pulled + "\nframes 2\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  auto active = [](const json& j, const char* name) {
    return std::find(j["active"].begin(), j["active"].end(), name) != j["active"].end();
  };
  EXPECT_TRUE(active(d[0], "cancelButton"));
  EXPECT_FALSE(active(d[1], "cancelButton"));
  EXPECT_EQ(d[1]["level"]["moves"], 3);
  EXPECT_LT(d[1]["shapes"][0]["speed"].get<double>(), 0.8);
}

// A finger on the board turns the play field by the sign rule; a level start swings it back to
// rest before the level is built, so the shapes stand where the file puts them.
TEST_F(Gameplay, BoardTurnsBySignRuleAndSwingsBackBeforeTheLevelIsBuilt) {
  struct Case { int x, y; double want; };
  for (const Case c : {Case{350, 250, 358.8}, Case{350, 650, 1.2}}) {
    const std::string x = std::to_string(c.x), y = std::to_string(c.y), x2 = std::to_string(c.x + 10);
    const RunResult r = Run("start 10\nframes 5\ntouch down 3 " + x + " " + y + "\ntouch move 3 " + x2 + " " + y +
                            "\nframes 2\ndump\ntouch up 3 " + x2 + " " + y + "\nframes 1\nstart 1\ndump\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<json> d = r.dumps();
    EXPECT_NEAR(d[0]["board"]["rotationY"].get<double>(), c.want, 0.01) << c.x << "," << c.y;
    EXPECT_NEAR(d[1]["board"]["rotationY"].get<double>(), 0.0, 0.01);
    size_t placed = 0;
    for (const json& s : d[1]["shapes"]) {
      if (!s["active"].get<bool>()) continue;
      ++placed;
      EXPECT_NEAR(s["pos"][0].get<double>(), 0.0, 0.05) << s["name"];
    }
    EXPECT_EQ(placed, 2u);
  }
}

}  // namespace
}  // namespace polyx::test

namespace polyx::test {
namespace {

// Full-force shots of every kind (the seed picks the kind) in several directions: the shape
// stays inside the frame and on the board, and the board settles well within 5 s.
TEST_F(Gameplay, FullForceShotsStayInsideTheFrameAndSettle) {
  const char* const dirs[] = {"1 0", "0 1", "1 1", "0 -1", "-1 -0.3"};
  for (unsigned seed : {1u, 3u, 4u, 5u}) {
    const std::vector<std::string> names = ShapeNames(11, seed);
    ASSERT_EQ(names.size(), 2u);
    for (const char* dir : dirs) {
      std::string script = "start 11\nseconds 1\nlaunch " + names[0] + " dir " + dir + " 30\n";
      for (int i = 0; i < 50; ++i) script += "seconds 0.1\ndump\n";
      const RunResult r = Run(script, seed);
      ASSERT_EQ(r.code, 0) << r.err;
      double settledAt = -1.0;
      const std::vector<json> d = r.dumps();
      for (size_t i = 0; i < d.size(); ++i) {
        for (const json& s : d[i]["shapes"]) {
          if (s["name"] != names[0]) continue;
          EXPECT_LT(std::abs(s["pos"][0].get<double>()), 5.0) << names[0] << " dir " << dir;
          EXPECT_LT(std::abs(s["pos"][2].get<double>()), 7.0) << names[0] << " dir " << dir;
          EXPECT_GT(s["pos"][1].get<double>(), 0.0) << names[0] << " dir " << dir;
        }
        bool still = true;
        for (const json& s : d[i]["shapes"]) still = still && s["speed"].get<double>() <= 0.8;
        if (still && settledAt < 0) settledAt = 0.1 * static_cast<double>(i + 1);
      }
      EXPECT_GT(settledAt, 0.0) << names[0] << " dir " << dir << " never settles within 5 s";
      EXPECT_EQ(d.back()["gameState"], "running") << names[0] << " dir " << dir;
    }
  }
}

}  // namespace
}  // namespace polyx::test
