// The level selection panel: the selected level stays within 1 .. lastClearedLevel whatever is
// pressed or typed, the panel shows the level's data, and the start refuses a level that cannot be
// played.
#include "menus/menu_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace polyx::test {
namespace {

using nlohmann::json;

class LevelSelection : public MenuTest {};

/// Best scores of 100 for levels 1 .. n-1: lastClearedLevel is n.
std::vector<int> WonUpTo(int n) { return std::vector<int>(static_cast<size_t>(n - 1), 100); }

TEST_F(LevelSelection, NavigationAndTypingStayWithinTheSelectableLevels) {
  WriteBestScores(WonUpTo(40));
  struct Step {
    const char* command;
    const char* field;
  };
  const Step steps[] = {
      {"press startClick", "40"},                  // opens on the highest selectable level
      {"press LSPPrevRapid", "30"},
      {"type OnEidtLSPLevelText 8", "8"},
      {"press LSPPrevRapid", "1"},                 // ten down from 8 gives 1
      {"type OnEidtLSPLevelText 500", "40"},       // typed above the range: the highest
      {"type OnEidtLSPLevelText 41", "40"},        // a level not unlocked yet: the highest, and a lock
      {"type OnEidtLSPLevelText 35", "35"},
      {"press LSPNextRapid", "40"},
      {"type OnEidtLSPLevelText 0", "1"},
      {"type OnEidtLSPLevelText 12", "12"},
      {"type OnEidtLSPLevelText -3", "1"},
      {"type OnEidtLSPLevelText 12", "12"},
      {"type OnEidtLSPLevelText", "12"},           // an empty field keeps the level and shows it again
      {"type OnEidtLSPLevelText 99999999999", "12"},  // not a 32-bit number: kept
      {"type OnEidtLSPLevelText abc", "12"},          // not a number at all: kept
      {"type OnEidtLSPLevelText +9", "9"},
      {"press LSPNext", "10"},
  };
  std::string script = "seconds 2.6\n";
  for (const Step& s : steps) script += std::string(s.command) + "\ndump\n";
  const MenuRun r = Play(script, "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), std::size(steps));
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i]["texts"].value("inputField", "?"), steps[i].field) << steps[i].command << " (step " << i << ")";
    EXPECT_EQ(std::to_string(d[i]["level"]["current"].get<int>()), steps[i].field) << steps[i].command;
    EXPECT_TRUE(Sounded(d[i], "buttonSFX")) << steps[i].command << ": every step clicks, moved or not";
    // The steps that cannot move show as disabled: up at the last unlocked level, down at 1.
    const int level = d[i]["level"]["current"];
    const json& b = d[i]["buttons"];
    EXPECT_EQ(b.value("buttonLSPNext", true), level < 40) << steps[i].command;
    EXPECT_EQ(b.value("buttonLSPNextRapid", true), level < 40) << steps[i].command;
    EXPECT_EQ(b.value("buttonLSPPrev", true), level > 1) << steps[i].command;
    EXPECT_EQ(b.value("buttonLSPPrevRapid", true), level > 1) << steps[i].command;
    const bool lockedTyped = std::string(steps[i].command) == "type OnEidtLSPLevelText 41";
    EXPECT_EQ(IsActive(d[i], "LSPLockGO"), lockedTyped) << steps[i].command;
    if (lockedTyped) {
      EXPECT_EQ(d[i]["notice"]["text"], "Level 41 is locked");
    }
  }
  EXPECT_EQ(d[0]["score"]["lastClearedLevel"], 40);
  EXPECT_TRUE(IsActive(d[0], "levelSelectionPanel"));
  EXPECT_FALSE(IsActive(d[0], "mainMenuPanel"));
}

TEST_F(LevelSelection, WithNothingWonEveryStepIsDisabledAndATypedLevelShowsItsLock) {
  const MenuRun r = Play("seconds 2.6\npress startClick\ndump\ntype OnEidtLSPLevelText 7\ndump\nseconds 3\ndump\n",
                         "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 3u);
  for (const char* b : {"buttonLSPNext", "buttonLSPNextRapid", "buttonLSPPrev", "buttonLSPPrevRapid"})
    EXPECT_FALSE(d[0]["buttons"].value(b, true)) << b << " shows as disabled";
  EXPECT_TRUE(d[0]["buttons"].value("buttonLSPStart", false));
  EXPECT_FALSE(IsActive(d[0], "LSPLockGO"));
  EXPECT_EQ(d[1]["texts"].value("inputField", "?"), "1");
  EXPECT_TRUE(IsActive(d[1], "LSPLockGO")) << "the lock beside the field";
  EXPECT_EQ(d[1]["notice"]["text"], "Level 7 is locked");
  EXPECT_TRUE(IsActive(d[2], "LSPLockGO")) << "until the level changes";
}

TEST_F(LevelSelection, ThePanelShowsTheLevelsScoresLimitsAndCounters) {
  std::vector<int> best = WonUpTo(13);
  best[11] = 431;  // level 12
  WriteBestScores(best);
  const MenuRun r = Play("seconds 2.6\npress startClick\ntype OnEidtLSPLevelText 12\ndump\ntype OnEidtLSPLevelText 6\ndump\n",
                         "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  const int game = 11 * 100 + 431;
  EXPECT_EQ(d[0]["texts"].value("LSPScoreText", ""),
            "<Size=17>LEVEL HIGH SCORE:</size>\n431\n<Size=17>GAME SCORE:</size>\n" + std::to_string(game));
  EXPECT_EQ(d[0]["texts"].value("LSPMovesText", ""), "3");
  EXPECT_EQ(d[0]["texts"].value("LSPTimeText", ""), "20") << "whole seconds without decimals";
  EXPECT_EQ(d[1]["texts"].value("LSPMovesText", ""), "4");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(d[0]["texts"].value("GemCntLSP_" + std::to_string(k), "?"), "0");
}

// Sharing needs a best score of at least 1 and a level of at least 5.
TEST_F(LevelSelection, TheShareButtonIsInteractableFromLevelFiveWithABestScore) {
  struct Case {
    std::vector<int> best;
    int level;
    bool interactable;
  };
  const Case cases[] = {{{1, 1, 1, 900}, 4, false}, {{1, 1, 1, 900}, 5, false}, {{1, 1, 1, 1, 1}, 5, true},
                        {{1, 1, 1, 1, 1}, 6, false}, {{1, 1, 1, 1, 1}, 1, false}};
  for (const Case& c : cases) {
    WriteBestScores(c.best);
    const MenuRun r = Play("seconds 2.6\npress startClick\ntype OnEidtLSPLevelText " + std::to_string(c.level) + "\ndump\n",
                           "--pref showtutor=0");
    ASSERT_EQ(r.code, 0) << r.err;
    const json d = r.dumps().at(0);
    EXPECT_EQ(d["buttons"]["FBLSPButton"], c.interactable) << "level " << c.level;
  }
}

TEST_F(LevelSelection, BackReturnsToTheMainMenuAndStartAlwaysOpensOnTheHighestLevel) {
  WriteBestScores(WonUpTo(6));
  const MenuRun r = Play("seconds 2.6\npress startClick\ntype OnEidtLSPLevelText 2\nkey back\nframes 1\ndump\n"
                         "press startClick\ndump\n",
                         "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_TRUE(IsActive(d[0], "mainMenuPanel"));
  EXPECT_FALSE(IsActive(d[0], "levelSelectionPanel"));
  EXPECT_EQ(d[0]["level"]["current"], 2) << "back keeps the selection";
  EXPECT_EQ(d[1]["texts"].value("inputField", ""), "6");
}

// A level whose file is missing (7), places no shape (8) or more shapes than a board holds (9)
// is not played: the start leaves the player on the level selection with a notice naming the
// level, and nothing counts as won.
TEST_F(LevelSelection, ALevelThatCannotBeBuiltStaysOnTheSelectionWithANotice) {
  WriteBestScores(WonUpTo(9));
  for (const char* level : {"7", "8", "9"}) {
    const MenuRun r = Play(std::string("seconds 2.6\npress startClick\ntype OnEidtLSPLevelText ") + level +
                               "\npress LSPstartClick\nframes 10\ndump\nseconds 3\ndump\n",
                           "--pref showtutor=0");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<json> d = r.dumps();
    EXPECT_EQ(d[0]["gameState"], "menu") << level;
    EXPECT_TRUE(IsActive(d[0], "levelSelectionPanel")) << level;
    EXPECT_FALSE(IsActive(d[0], "gamePanel")) << level;
    ASSERT_TRUE(d[0]["notice"].is_object()) << level;
    EXPECT_EQ(d[0]["notice"]["text"], std::string("Level ") + level + " could not be loaded");
    EXPECT_TRUE(d[0]["audio"]["introMusic"]["playing"].get<bool>()) << "the menu music comes back";
    EXPECT_EQ(d[1]["gameState"], "menu") << level;
    EXPECT_EQ(d[1]["score"]["lastClearedLevel"], 9);
    if (std::string(level) == "9") {
      EXPECT_NE(r.err.find("more than 240 shapes"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace polyx::test
