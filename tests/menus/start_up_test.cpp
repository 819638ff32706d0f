// The start-up seen from outside: the welcome panel for 2.5 s with the state already menu, then
// the tutorial or the main menu with the stored switches and board material applied.
#include "menus/menu_run.h"

#include <gtest/gtest.h>

namespace polyx::test {
namespace {

using nlohmann::json;

class StartUp : public MenuTest {};

TEST_F(StartUp, FirstStartShowsTheWelcomePanelThenTheTutorialAfterTwoAndAHalfSeconds) {
  const MenuRun r = Play("frames 1\ndump\nseconds 2.3\ndump\nseconds 0.3\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(d[i]["gameState"], "menu");
    EXPECT_TRUE(IsActive(d[i], "welcomePanel"));
    EXPECT_FALSE(IsActive(d[i], "tutorPanel"));
    EXPECT_FALSE(IsActive(d[i], "mainMenuPanel"));
    EXPECT_FALSE(IsActive(d[i], "pauseButton")) << "nothing of a level can be tapped under the welcome panel";
  }
  EXPECT_TRUE(d[0]["audio"]["introMusic"]["playing"].get<bool>());
  EXPECT_LT(d[0]["audio"]["introMusic"]["volume"].get<double>(), 0.05) << "the menu music starts from silence";
  EXPECT_GT(d[1]["audio"]["introMusic"]["volume"].get<double>(), 0.9) << "and fades in over 2 s";

  const json& t = d[2];
  EXPECT_FALSE(IsActive(t, "welcomePanel"));
  EXPECT_TRUE(IsActive(t, "tutorPanel"));
  for (const char* hidden : {"mainMenuPanel", "mainMenuObjects", "imagePolyx", "game", "gamePanel"})
    EXPECT_FALSE(IsActive(t, hidden)) << hidden;
  EXPECT_TRUE(IsActive(t, "musicPanel"));
  EXPECT_TRUE(t["toggles"]["tutorToggle"].get<bool>());
  // A fresh install: all three switches on, the blue board, no progress and no file made.
  EXPECT_EQ(t["images"]["soundFXButton"], "sound_on");
  EXPECT_EQ(t["images"]["musicButton"], "music_on");
  EXPECT_EQ(t["images"]["rotateButton"], "rotate_unlocked");
  EXPECT_EQ(t["score"]["lastClearedLevel"], 1);
  EXPECT_EQ(t["score"]["gameScore"], 0);
  EXPECT_LT(t["audio"]["introMusic"]["volume"].get<double>(), 0.2) << "applying the music switch restarts the fade";
  EXPECT_FALSE(DataExists("sound.dat"));
  EXPECT_FALSE(DataExists("audio.dat"));
}

// Under the welcome panel nothing answers the back key: no click, no pause, and the start-up
// still opens the first menu on time.
TEST_F(StartUp, TheBackKeyUnderTheWelcomePanelDoesNothing) {
  const MenuRun r = Play("frames 1\ndump\nkey back\nframes 1\nkey back\nframes 1\ndump\nseconds 2.6\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[1]["gameState"], "menu");
  EXPECT_EQ(d[1]["timeScale"], 1.0);
  EXPECT_FALSE(Sounded(d[1], "buttonSFX"));
  EXPECT_TRUE(IsActive(d[2], "tutorPanel"));
  EXPECT_EQ(d[2]["gameState"], "menu");
}

TEST_F(StartUp, StoredSwitchesDecideTheFirstScreenAndTheBoard) {
  struct Case {
    const char* prefs;
    bool tutorial;
    const char* material;
  };
  for (const Case c : {Case{"--pref showtutor=0", false, "CheckerBlue"},
                       Case{"--pref showtutor=0 --pref material=2", false, "CheckerClassic"},
                       Case{"--pref showtutor=3 --pref material=1", false, "CheckerBrown"},
                       Case{"--pref material=7", true, "CheckerBlue"}}) {
    // Each case a fresh install with only these values stored.
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    // The back key closes a tutorial, to show the menu's board behind the main menu.
    const MenuRun r = Play("seconds 2.6\ndump\nkey back\nframes 1\ndump\n", c.prefs);
    ASSERT_EQ(r.code, 0) << c.prefs << ": " << r.err;
    const json d = r.dumps().at(0);
    const json menu = r.dumps().at(1);
    EXPECT_EQ(IsActive(d, "tutorPanel"), c.tutorial) << c.prefs;
    EXPECT_EQ(IsActive(d, "mainMenuPanel"), !c.tutorial) << c.prefs;
    EXPECT_EQ(IsActive(d, "imagePolyx"), !c.tutorial) << c.prefs;
    EXPECT_EQ(d["toggles"].contains("tutorToggle") && d["toggles"]["tutorToggle"].get<bool>(), c.tutorial) << c.prefs;
    EXPECT_EQ(menu["materials"]["planeMainMenu"], c.material) << c.prefs;
    EXPECT_FALSE(Sounded(d, "comboMagic")) << "the stored board comes without a sound";
  }
}

// Every source that plays in the dump's frame plays at no gain.
void ExpectSilent(const json& d, const std::string& when) {
  for (const auto& [name, s] : d["audio"].items()) {
    if (s["playing"].get<bool>()) {
      EXPECT_TRUE(s["volume"].get<double>() == 0.0 || d["sfxVolumeDb"].get<double>() <= -80.0) << name << " sounds " << when;
    }
  }
  EXPECT_EQ(d["audio"]["introMusic"]["volume"], 0.0) << when;
  EXPECT_LE(d["sfxVolumeDb"].get<double>(), -80.0) << when;
}

TEST_F(StartUp, MusicAndSoundStoredOffAreSilentFromTheFirstFrame) {
  const MenuRun r =
      Play("frames 1\ndump\nseconds 2.3\ndump\nseconds 0.3\ndump\n", "--pref musicON=0 --pref soundON=0 --pref rotateON=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_TRUE(d[0]["audio"]["introMusic"]["playing"].get<bool>()) << "the menu music runs, silenced";
  ExpectSilent(d[0], "in the first frame");
  ExpectSilent(d[1], "under the welcome panel");
  ExpectSilent(d[2], "at the menu");
  EXPECT_TRUE(IsActive(d[2], "musicPanel")) << "the rest of the start-up is as before";
  EXPECT_EQ(d[2]["images"]["musicButton"], "music_off");
  EXPECT_EQ(d[2]["images"]["soundFXButton"], "sound_off");
  EXPECT_EQ(d[2]["images"]["rotateButton"], "rotate_locked");
}

// The tutorial's switch is stored at once; the next start opens the main menu directly, and the
// main menu's tutorial button still shows the tutorial.
TEST_F(StartUp, TurningTheTutorialSwitchOffOpensTheMainMenuNextTime) {
  MenuRun r = Play("seconds 2.6\npress OnTutorToggle\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  json d = r.dumps().at(0);
  EXPECT_EQ(d["prefs"]["showtutor"], 0);
  EXPECT_TRUE(Sounded(d, "buttonSFX"));
  EXPECT_NE(ReadData("prefs.txt").find("showtutor=0"), std::string::npos) << "written out at once";

  r = Play("seconds 2.6\ndump\npress tutorShowClick\ndump\npress tutorOKClick\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d2 = r.dumps();
  EXPECT_TRUE(IsActive(d2[0], "mainMenuPanel"));
  EXPECT_FALSE(IsActive(d2[0], "tutorPanel"));
  EXPECT_TRUE(IsActive(d2[1], "tutorPanel"));
  EXPECT_FALSE(IsActive(d2[1], "mainMenuPanel"));
  EXPECT_FALSE(d2[1]["toggles"]["tutorToggle"].get<bool>());
  EXPECT_TRUE(IsActive(d2[2], "mainMenuPanel"));
  EXPECT_TRUE(IsActive(d2[2], "imagePolyx"));
}

// The first start shows the welcome panel its full 2.5 s, whatever the player taps; from the
// second start on, a tap opens the menu at once.
TEST_F(StartUp, ATapSkipsTheWelcomePanelFromTheSecondStartOn) {
  const std::string tapAfterHalfASecond = "seconds 0.5\ntouch down 0 270 480\nframes 1\ntouch up 0 270 480\nframes 2\ndump\n";
  MenuRun r = Play(tapAfterHalfASecond, "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  json d = r.dumps().at(0);
  EXPECT_TRUE(IsActive(d, "welcomePanel")) << "the first start keeps the welcome panel";
  EXPECT_FALSE(IsActive(d, "mainMenuPanel"));

  r = Play(tapAfterHalfASecond + "seconds 2.5\ndump\n", "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  d = r.dumps().at(0);
  EXPECT_FALSE(IsActive(d, "welcomePanel")) << "a tap skips it the second time";
  EXPECT_TRUE(IsActive(d, "mainMenuPanel"));
  EXPECT_TRUE(IsActive(d, "musicPanel")) << "the start-up finishes as it would after 2.5 s";
  EXPECT_FALSE(IsActive(r.dumps().at(1), "welcomePanel")) << "and nothing brings it back";
}

}  // namespace
}  // namespace polyx::test
