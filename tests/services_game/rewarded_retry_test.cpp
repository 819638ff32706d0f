// The rewarded retry seen from outside: the award panel in place of the lost panel for a player
// stuck on a level, the count of repeated starts behind it, and the video that leads (or does not
// lead) to a retry with 360 s, 10 moves and no end-of-level bonuses.
#include "services_game/services_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace polyx::test {
namespace {

using nlohmann::json;

// Drives the game by text scripts: each test builds one, passes it to Run with a reward amount and
// command-line arguments, and checks the JSON dumps. Every "dump" line yields one entry of
// dumps(), in script order, so adding or removing one shifts the indices used after it. Tests that
// launch a shape first give the script so far to ActiveShapes for the names, then append the
// launch. The checks follow stuckCounter, which repeated starts of a level raise, through the
// award panel and the video to the rewarded start.
class RewardedRetry : public ServicesGameTest {};

// Level 1 of the fixtures holds one shape: it is lost as soon as it runs, "Unsolvable".
constexpr const char* kLoseLevelOne = "until lost 5\nseconds 3\n";
constexpr const char* kRestart = "press LostWinRestartClick\n";

// Gives n losses and n dumps, with a restart before each loss but the first. LevelOneLosses(4)
// presses restart three times, makes dumps 0 to 3 and ends on the last loss, so a caller can go on
// by pressing a button of the open panel.
std::string LevelOneLosses(int n) {
  std::string s = "start 1\n";
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += kRestart;
    s += kLoseLevelOne;
    s += "dump\n";
  }
  return s;
}

TEST_F(RewardedRetry, TheFourthLossInARowOffersTheVideoOnlyWhenOneIsReady) {
  struct Case {
    const char* name;
    const char* args;
    bool offered;
  };
  for (const Case& c : {Case{"video ready", "", true}, Case{"ads offline", "--ads-offline", false}}) {
    SCOPED_TRACE(c.name);
    const ServicesRun r = Run(LevelOneLosses(4), {1.0, c.args});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<json> d = r.dumps();
    ASSERT_EQ(d.size(), 4u);
    // The first start counts 0 and each restart adds one, so losses one to three read 0, 1 and 2
    // and still open the lost panel.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(d[i]["level"]["stuckCounter"], i);
      EXPECT_TRUE(IsActive(d[i], "lostPanel")) << "loss " << i + 1;
      EXPECT_FALSE(IsActive(d[i], "awardPanel")) << "loss " << i + 1;
    }
    EXPECT_EQ(d[3]["level"]["stuckCounter"], 3);
    // The count reaches 3 in both cases; only the loaded video decides which panel opens, and
    // exactly one of the two is active.
    EXPECT_EQ(d[3]["ads"]["videoLoaded"], c.offered);
    EXPECT_EQ(IsActive(d[3], "awardPanel"), c.offered);
    EXPECT_EQ(IsActive(d[3], "lostPanel"), !c.offered);
    EXPECT_EQ(d[3]["gameState"], "lost");
  }
}

TEST_F(RewardedRetry, WithoutAConnectionEveryLevelStartAndLossTellsThatNoVideoIsAvailable) {
  // Every request fails after the load delay: at start-up, at each level start and each loss.
  const ServicesRun r = Run("seconds 1.5\ndump\nstart 1\nuntil lost 5\nseconds 1.5\ndump\n", {1.0, "--ads-offline"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 2u);
  // The first dump is taken 1.5 s after start-up and the second 1.5 s after the loss, which leaves
  // time for the failed request to put up its notice.
  for (const json& x : d) {
    EXPECT_EQ(NoticeText(x), "Rewarded video not available...");
    EXPECT_FALSE(x["ads"]["videoLoaded"].get<bool>());
  }
}

TEST_F(RewardedRetry, CancelOrTheBackKeyStartsTheCountAgainAndAnotherLevelResetsIt) {
  std::string s = LevelOneLosses(4);
  s += "press OnAwardPanelCancelClick\nframes 1\ndump\n";  // 4
  // These restarts follow the cancel, so the count climbs 1, 2, 3 and the third loss brings the
  // offer back for the back key to decline.
  for (int i = 0; i < 3; ++i) s += std::string(kRestart) + kLoseLevelOne + "dump\n";  // 5, 6, 7
  s += "key back\nframes 1\ndump\n";  // 8: the back key declines like the cancel button
  s += "start 6\ndump\n";             // 9: another level
  s += "start 1\n" + std::string(kLoseLevelOne) + "dump\n";  // 10
  const ServicesRun r = Run(s);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 11u);
  ASSERT_TRUE(IsActive(d[3], "awardPanel"));

  EXPECT_FALSE(IsActive(d[4], "awardPanel"));
  EXPECT_TRUE(IsActive(d[4], "lostPanel"));
  EXPECT_EQ(d[4]["level"]["stuckCounter"], 0);
  // The next offer needs the third loss after the cancel.
  EXPECT_EQ(d[5]["level"]["stuckCounter"], 1);
  EXPECT_TRUE(IsActive(d[5], "lostPanel"));
  EXPECT_EQ(d[6]["level"]["stuckCounter"], 2);
  EXPECT_TRUE(IsActive(d[6], "lostPanel"));
  EXPECT_EQ(d[7]["level"]["stuckCounter"], 3);
  EXPECT_TRUE(IsActive(d[7], "awardPanel"));
  EXPECT_FALSE(IsActive(d[7], "lostPanel"));

  EXPECT_FALSE(IsActive(d[8], "awardPanel"));
  EXPECT_TRUE(IsActive(d[8], "lostPanel"));
  EXPECT_EQ(d[8]["level"]["stuckCounter"], 0);

  // The back key had already left the count at 0, so these two checks show that a start of a
  // different level is not counted as a repeat. If every start counted, level 6 would read 1 and
  // level 1 after it 2.
  EXPECT_EQ(d[9]["level"]["current"], 6);
  EXPECT_EQ(d[9]["level"]["stuckCounter"], 0);
  EXPECT_EQ(d[10]["level"]["stuckCounter"], 0) << "back from another level, the count starts anew";
  EXPECT_TRUE(IsActive(d[10], "lostPanel"));
}

// Level 4 of the fixtures: two shapes of different kinds, 1 move and 15 s. A sideways push that
// misses uses the move and loses the level; a launch of one into the other wins it.
TEST_F(RewardedRetry, AWatchedVideoRestartsTheLevelAfterOneAndAHalfSecondsWithTheRewardedAllowance) {
  std::string s = "start 4\nseconds 1\n";
  for (int attempt = 0; attempt < 4; ++attempt) {
    s += "frames 1\n";
    // The names are asked for anew on each attempt, from a script that ends just before the
    // launch, because the launch needs a shape that is active at that point.
    const std::vector<std::string> shapes = ActiveShapes(s);
    ASSERT_EQ(shapes.size(), 2u) << "attempt " << attempt + 1;
    s += "dump\nlaunch " + shapes[0] + " dir 1 0 3\nuntil lost 10\nseconds 3\n";
    // No restart follows the fourth loss. Three restarts bring the count to 3, and the script
    // stays on the award panel.
    if (attempt < 3) s += std::string(kRestart) + "until running 10\nseconds 1\n";
  }
  // One dump per attempt comes before the offer, so d[0] to d[3] are these probes. Then d[4] is
  // the offer, d[5] the video playing, d[6] to d[155] the 150 single frames after the close,
  // d[156] the retry and d[157] the win: 158 in all.
  const size_t probes = 4;
  s += "dump\npress OnAwardPanelAwardClick\nframes 1\ndump\n";
  // The extra 0.2 s takes the wait past the full length of the video, so that closing it earns the
  // reward.
  s += "seconds " + std::to_string(kVideoSeconds + 0.2) + "\npress AdCloseVideo\n";
  // A dump on every frame lets the test find the very frame of the retry. At 60 frames a second,
  // 150 of them cover 2.5 s, well past the 1.5 s delay.
  for (int i = 0; i < 150; ++i) s += "frames 1\ndump\n";
  s += "until running 10\nframes 1\n";
  const std::vector<std::string> shapes = ActiveShapes(s);
  ASSERT_EQ(shapes.size(), 2u);
  s += "dump\nlaunch " + shapes[0] + " at " + shapes[1] + " 10\nuntil winning 10\nseconds 7\ndump\n";

  const ServicesRun r = Run(s);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), probes + 2 + 150 + 2);
  const json& offered = d[probes];
  ASSERT_TRUE(IsActive(offered, "awardPanel"));
  EXPECT_EQ(offered["gameState"], "lost");
  EXPECT_EQ(offered["level"]["moves"], 0);

  const json& watching = d[probes + 1];
  EXPECT_FALSE(IsActive(watching, "awardPanel"));
  EXPECT_FALSE(IsActive(watching, "lostPanel"));
  EXPECT_TRUE(watching["ads"]["videoShowing"].get<bool>());

  // After the close: the reward is granted at once, the retry follows 1.5 s of game time later.
  const json& closed = d[probes + 2];
  EXPECT_FALSE(closed["ads"]["videoShowing"].get<bool>());
  EXPECT_EQ(closed["rew"], true);
  EXPECT_EQ(closed["level"]["stuckCounter"], 0);
  EXPECT_FALSE(IsActive(closed, "lostPanel")) << "a granted reward opens no lost panel";
  // The loop stops at the first frame with the notice; -1 means that it never came up.
  int noticeAt = -1;
  for (int i = 0; i < 150 && noticeAt < 0; ++i)
    if (NoticeText(d[probes + 2 + i]) == "Starting rewarded level...") noticeAt = i;
  ASSERT_GE(noticeAt, 0) << "no retry notice";
  // The notice is only seen at frame boundaries, so the delay may differ from 1.5 s by two and a
  // half frames, about 0.04 s.
  EXPECT_NEAR(d[probes + 2 + noticeAt]["time"].get<double>() - closed["time"].get<double>(), 1.5, 2.5 / 60.0);
  // One frame before the notice the level is still lost, so the restart does not run ahead of it.
  EXPECT_EQ(d[probes + 2 + noticeAt - 1]["gameState"], "lost");

  const json& retry = d[probes + 2 + 150];
  EXPECT_EQ(retry["gameState"], "running");
  EXPECT_EQ(retry["level"]["current"], 4);
  // The reward replaces the level's own 15 s and 1 move with 360 s and 10 moves.
  EXPECT_EQ(retry["level"]["initTimer"], 360.0);
  EXPECT_EQ(retry["level"]["initMoves"], 10);
  EXPECT_EQ(retry["level"]["moves"], 10);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(IsActive(retry, "horse_" + std::to_string(i))) << "a knight for every granted move";
  EXPECT_GT(retry["level"]["timer"].get<double>(), 359.0);
  EXPECT_EQ(retry["level"]["noBonus"], true);
  EXPECT_EQ(retry["level"]["stuckCounter"], 1) << "the restart is one more start of the same level";
  EXPECT_EQ(retry["rew"], false) << "the reward serves exactly one level start";
  EXPECT_FALSE(retry["ads"]["bannerVisible"].get<bool>());

  const json& won = d.back();
  ASSERT_TRUE(IsActive(won, "winPanel"));
  const int score = won["score"]["levelScore"].get<int>();
  EXPECT_GT(score, 0);
  // With both bonuses at zero, every total repeats the level score: a score of 120 would read 120,
  // the two zero lines, then 120 three times. A missing text becomes an empty string and fails the
  // comparison instead of throwing.
  EXPECT_EQ(won["texts"].value("winPanelScoreNumbers", ""),
            std::to_string(score) + "\n5 X 0 = 0\n10 X 0 = 0\n\n" + std::to_string(score) + "\n\n" +
                std::to_string(score) + "\n" + std::to_string(score));
  EXPECT_EQ(won["level"]["stuckCounter"], 0);
}

TEST_F(RewardedRetry, AVideoThatEarnsNothingLeadsToTheLostPanel) {
  struct Case {
    const char* name;
    double amount;
    double watchSeconds;
  };
  // Each case breaks one condition for a reward: the first watches to the end but is paid an
  // amount of 0, the second would be paid 1 but closes after one second.
  const Case cases[] = {{"zero amount, watched to the end", 0.0, kVideoSeconds + 0.2},
                        {"closed early", 1.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = LevelOneLosses(4);
    s += "press OnAwardPanelAwardClick\nseconds " + std::to_string(c.watchSeconds) + "\npress AdCloseVideo\nframes 2\ndump\n";
    s += "seconds 3\ndump\n";
    const ServicesRun r = Run(s, {c.amount, ""});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<json> d = r.dumps();
    ASSERT_EQ(d.size(), 6u);
    ASSERT_TRUE(IsActive(d[3], "awardPanel"));
    // d[4] is taken two frames after the close and d[5] three seconds later. That is longer than
    // the 1.5 s delay of a granted retry, so a late restart would show up here.
    for (size_t i = 4; i < d.size(); ++i) {
      EXPECT_FALSE(d[i]["ads"]["videoShowing"].get<bool>());
      EXPECT_TRUE(IsActive(d[i], "lostPanel"));
      EXPECT_FALSE(IsActive(d[i], "awardPanel"));
      EXPECT_EQ(d[i]["rew"], false);
      EXPECT_EQ(d[i]["gameState"], "lost");
      EXPECT_EQ(d[i]["level"]["stuckCounter"], 3) << "unchanged, unlike a cancel";
      EXPECT_NE(NoticeText(d[i]), "Starting rewarded level...");
    }
  }
}

TEST_F(RewardedRetry, TheBannerShowsOnPauseWinAndLossAndHidesOnResumeAndLevelStartAndTheVideoStaysReady) {
  std::string s = "start 5\ndump\npress doPause\ndump\npress UnPause\ndump\n";
  s += "press doPause\npress pauseMenuRestartClick\nuntil running 10\nseconds 1\ndump\nframes 1\n";
  const std::vector<std::string> shapes = ActiveShapes(s);
  ASSERT_EQ(shapes.size(), 2u);
  // The win is dumped one frame after it happens, before the 7 s wait, so the banner has to come
  // up with the win itself and not with the later steps.
  s += "dump\nlaunch " + shapes[0] + " at " + shapes[1] + " 10\nuntil winning 10\nframes 1\ndump\nseconds 7\n";
  s += "press WinNextClick\nuntil running 10\ndump\n";
  s += "start 1\nuntil lost 5\ndump\nseconds 3\n" + std::string(kRestart) + "until running 10\ndump\n";
  const ServicesRun r = Run(s);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 9u);
  struct Expect {
    const char* when;
    const char* state;
    bool banner;
  };
  // The rows stand in the order of the script's nine dumps and are matched by index alone, so a
  // new dump needs a row at the same place.
  const Expect expect[] = {{"level start", "running", false}, {"pause", "paused", true},
                           {"resume", "running", false},      {"restart from the pause", "running", false},
                           {"probe", "running", false},       {"win", "winning", true},
                           {"next level", "running", false},  {"loss", "lost", true},
                           {"restart after the loss", "running", false}};
  size_t i = 0;
  for (const Expect& e : expect) {
    EXPECT_EQ(d[i]["gameState"], e.state) << e.when;
    // The banner is checked twice, as the ad state reports it and as the AdBanner object in the
    // scene, and the two must agree.
    EXPECT_EQ(d[i]["ads"]["bannerVisible"], e.banner) << e.when;
    EXPECT_EQ(IsActive(d[i], "AdBanner"), e.banner) << e.when;
    // The video asked for at start-up is ready by then, and no point uses it up or asks again.
    EXPECT_EQ(d[i]["ads"]["videoLoaded"], true) << e.when;
    EXPECT_EQ(d[i]["ads"]["videoShowing"], false) << e.when;
    ++i;
  }
  // Restarting from the pause menu counts as a repeated start, just like a restart after a loss.
  EXPECT_EQ(d[3]["level"]["stuckCounter"], 1);
  EXPECT_EQ(d[5]["level"]["stuckCounter"], 0) << "a win resets the count";
}

}  // namespace
}  // namespace polyx::test
