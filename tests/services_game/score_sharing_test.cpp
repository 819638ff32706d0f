// Sharing a score seen from outside: the login with the three read permissions, the post of the
// selected or just-won level and its best score, the notices of every outcome, the share buttons
// switched off by a post, and the game standing still while the network's dialogs cover it.
#include "services_game/services_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

using nlohmann::json;

// Plays the sharing flow through scripted button presses and reads the outcome from the JSON
// dumps, which are indexed in script order. The saved best scores make level 5 shareable, and
// kOnLevelFive brings the level selection to it. The first share of a run passes through the login
// dialog and then the share dialog; later ones in the same run go straight to the share dialog. A
// post switches the share button off, so a test that shares again must first choose the level
// anew.
class ScoreSharing : public ServicesGameTest {
 protected:
  /// Best scores for levels 1 to 5 (431 on level 5): the level selection opens on level 6, and
  /// one step down selects level 5, whose share button is on.
  void SetUp() override {
    ServicesGameTest::SetUp();
    WriteBestScores({100, 100, 100, 100, 431});
  }
  static constexpr const char* kOnLevelFive = "seconds 2.6\npress startClick\npress LSPPrev\nframes 1\n";
};

// Notice colours are compared number for number with what NoticeColour returns: this one for
// failures, the next for a successful post.
const std::vector<int> kFailure{150, 0, 0, 237};
const std::vector<int> kSuccess{0, 44, 150, 237};
// Level 5 and 431 come from the scores written in SetUp, so the two must be changed together.
const char* const kLevelFiveTitle = "I have completed POLYX level 5 and got a score of 431.";

// A button absent from the dump counts as off.
bool ButtonOn(const json& d, const std::string& name) { return d["buttons"].value(name, false); }

TEST_F(ScoreSharing, AShareFromTheLevelSelectionLogsInThenPostsTheSelectedLevelAndItsBestScore) {
  std::string s = kOnLevelFive;
  s += "dump\npress FBClickLSP\nframes 2\ndump\n";       // 0, 1: the login dialog
  s += "press SocialAllowLogin\nframes 3\ndump\n";      // 2: the share dialog
  s += "press SocialPost\nframes 3\ndump\n";            // 3: posted
  s += "press LSPNext\npress LSPPrev\nframes 1\ndump\n";  // 4: the level chosen again
  // The preference keeps the tutorial from opening, so that the presses reach the menu and the
  // level selection.
  const ServicesRun r = Run(s, {1.0, "--pref showtutor=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 5u);

  EXPECT_EQ(d[0]["level"]["current"], 5);
  EXPECT_TRUE(ButtonOn(d[0], "FBLSPButton"));
  EXPECT_EQ(d[0]["share"]["initialized"], true);
  EXPECT_EQ(d[0]["share"]["loggedIn"], false);

  EXPECT_EQ(d[1]["dialog"], "login");
  EXPECT_EQ(d[1]["timeScale"], 0.0) << "the game stands still under the network's dialog";
  const std::string asked = d[1]["texts"].value("SocialLoginDialogPermissions", "");
  const size_t p = asked.find("public_profile"), e = asked.find("email"), f = asked.find("user_friends");
  // Each position is tested against npos first. As npos is the largest value, a missing
  // user_friends would otherwise still pass as coming after email.
  EXPECT_TRUE(p != std::string::npos && e != std::string::npos && f != std::string::npos && p < e && e < f) << asked;

  // The share dialog follows the allowed login by itself, with no second press of the share
  // button.
  EXPECT_EQ(d[2]["dialog"], "share");
  EXPECT_EQ(d[2]["share"]["loggedIn"], true);
  EXPECT_EQ(d[2]["timeScale"], 0.0);

  EXPECT_EQ(d[3]["dialog"], "none");
  EXPECT_EQ(d[3]["timeScale"], 1.0);
  EXPECT_EQ(NoticeText(d[3]), "You've successfully shared Facebook post.");
  EXPECT_EQ(NoticeColour(d[3]), kSuccess);
  EXPECT_FALSE(ButtonOn(d[3], "FBLSPButton")) << "a post switches the share button off";
  // The post put the title and one of the six links on the clipboard.
  const std::string clip = d[3]["share"]["clipboard"];
  // Calling rfind with position 0 tests for a prefix. It has to hold before the next line cuts the
  // text, as substr throws when its start lies past the end.
  ASSERT_EQ(clip.rfind(std::string(kLevelFiveTitle) + " ", 0), 0u) << clip;
  const std::string link = clip.substr(std::string(kLevelFiveTitle).size() + 1);
  const std::vector<std::string> urls = d[3]["share"]["urls"];
  // Which link is picked is left open; it only has to be one of the six the game reports.
  EXPECT_NE(std::find(urls.begin(), urls.end(), link), urls.end()) << link;

  EXPECT_TRUE(ButtonOn(d[4], "FBLSPButton")) << "choosing a qualifying level turns it on again";
}

TEST_F(ScoreSharing, TheSixLinksAreNumberedAndEachIsPicked) {
  std::string s = kOnLevelFive;
  s += "press FBClickLSP\nframes 2\npress SocialAllowLogin\nframes 3\npress SocialPost\nframes 3\ndump\n";
  // Stepping to the next level and back turns the share button on again after each post. No login
  // is needed any more, so each round goes directly to SocialPost.
  for (int i = 0; i < 40; ++i)
    s += "press LSPNext\npress LSPPrev\npress FBClickLSP\nframes 2\npress SocialPost\nframes 3\ndump\n";
  const ServicesRun r = Run(s, {1.0, "--pref showtutor=0"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 41u);
  const std::vector<std::string> urls = d[0]["share"]["urls"];
  EXPECT_EQ(urls, (std::vector<std::string>{"https://polyx.example/share/polyx01/", "https://polyx.example/share/polyx02/",
                                            "https://polyx.example/share/polyx03/", "https://polyx.example/share/polyx04/",
                                            "https://polyx.example/share/polyx05/", "https://polyx.example/share/polyx06/"}));
  std::set<std::string> used;
  for (const json& x : d) {
    const std::string clip = x["share"]["clipboard"];
    // The title contains spaces and the link does not, so the link is whatever follows the last
    // space.
    used.insert(clip.substr(clip.rfind(' ') + 1));
    EXPECT_EQ(NoticeText(x), "You've successfully shared Facebook post.");
  }
  // Equal sets mean that 41 shares used every link at least once and nothing outside the list.
  EXPECT_EQ(used, std::set<std::string>(urls.begin(), urls.end()));
}

TEST_F(ScoreSharing, EachFailureTellsItsNoticeInRedAndACancelledPostSaysNothing) {
  struct Case {
    const char* name;
    const char* args;
    std::string steps;   // after the share button
    const char* notice;  // "" for none
  };
  // Ends with the share dialog open, so each case that uses it can post, cancel or lose the
  // network from there.
  const std::string login = "frames 2\npress SocialAllowLogin\nframes 3\n";
  // The notice depends on how far the share got: a failure before the login completes reports the
  // login, while a lost network after it reports the connection, whether the dialog was already
  // open or the button is pressed again.
  const Case cases[] = {
      {"login cancelled", "", "frames 2\npress SocialCancelLogin\nframes 3\n", "FB login was not successful"},
      {"offline before the login", "--social-offline", "frames 3\n", "FB login was not successful"},
      {"offline when posting", "", login + "network social offline\npress SocialPost\nframes 3\n",
       "ERROR: Can't connect to Facebook"},
      {"offline when logged in", "",
       login + "press SocialCancelShare\nframes 3\nnetwork social offline\npress FBClickLSP\nframes 3\n",
       "ERROR: Can't connect to Facebook"},
      {"post cancelled", "", login + "press SocialCancelShare\nframes 3\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = kOnLevelFive;
    s += "press FBClickLSP\n" + c.steps;
    // Dumping 30 frames in a row catches a notice that appears late as well as one that is up at
    // once.
    for (int i = 0; i < 30; ++i) s += "frames 1\ndump\n";
    const ServicesRun r = Run(s, {1.0, std::string("--pref showtutor=0 ") + c.args});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<json> d = r.dumps();
    ASSERT_EQ(d.size(), 30u);
    std::set<std::string> notices;
    for (const json& x : d) {
      if (!NoticeText(x).empty()) notices.insert(NoticeText(x));
      if (!NoticeText(x).empty()) {
        EXPECT_EQ(NoticeColour(x), kFailure);
      }
      EXPECT_TRUE(ButtonOn(x, "FBLSPButton")) << "a failure leaves the button as it was";
      EXPECT_EQ(x["dialog"], "none");
      EXPECT_EQ(x["timeScale"], 1.0);
    }
    // An empty notice text selects the else branch. The set folds repeated frames together, so
    // equality means that this one text and no other was seen. The message reads notices.begin()
    // only when the check fails, and then the set is not empty.
    if (*c.notice) EXPECT_EQ(notices, std::set<std::string>{c.notice});
    else EXPECT_TRUE(notices.empty()) << *notices.begin();
  }
}

TEST_F(ScoreSharing, TheWinPanelSharesTheLevelJustWonWithItsNewBestAndHidesItsButton) {
  // A fresh player: level 5 has no best yet, so its win sets one and the win panel offers a share.
  std::filesystem::remove_all(data_);
  // The removal takes the directory itself along with the scores from SetUp, so it is made again,
  // empty, before the game runs.
  std::filesystem::create_directories(data_);
  std::string s = "start 5\nseconds 1\n";
  const std::vector<std::string> shapes = ActiveShapes(s);
  ASSERT_EQ(shapes.size(), 2u);
  // d[0] is the probe before the launch and d[1] the win, dumped 7 s later, when the tally is over
  // and the panel offers its share button.
  s += "dump\nlaunch " + shapes[0] + " at " + shapes[1] + " 10\nuntil winning 10\nseconds 7\ndump\n";
  s += "press FBClickWinnerPanel\nframes 2\npress SocialAllowLogin\nframes 3\ndump\npress SocialPost\nframes 3\ndump\n";
  const ServicesRun r = Run(s);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 4u);
  const json& won = d[1];
  ASSERT_TRUE(IsActive(won, "winPanel"));
  ASSERT_TRUE(IsActive(won, "FBWinButtonGO"));
  // The best score depends on how the launch plays out, so it is read from the dump and then
  // looked for in the shared title.
  const int best = won["score"]["hiscore"];
  EXPECT_GT(best, 0);
  EXPECT_EQ(d[2]["dialog"], "share");
  const json& posted = d[3];
  // The prefix ends at the start of the link, so the level, the score and the spacing are fixed
  // while any of the links may follow.
  EXPECT_EQ(std::string(posted["share"]["clipboard"]).rfind(
                "I have completed POLYX level 5 and got a score of " + std::to_string(best) + ". https://", 0),
            0u);
  EXPECT_EQ(NoticeText(posted), "You've successfully shared Facebook post.");
  EXPECT_FALSE(IsActive(posted, "FBWinButtonGO"));
  EXPECT_TRUE(IsActive(posted, "winPanel"));
}

}  // namespace
}  // namespace polyx::test
