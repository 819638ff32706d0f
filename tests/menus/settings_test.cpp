// The main menu's switches and board button, and where their values are stored.
#include "menus/menu_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace polyx::test {
namespace {

using nlohmann::json;

// Each test plays a scripted run of the app with the tutorial switched off, so that the main menu
// is up after 2.6 seconds. The script presses handlers by name and takes dumps, JSON snapshots of
// stored values, images, sounds, materials and panels, which the checks read in script order. Runs
// within one test share the data folder, so a later run sees what an earlier one stored unless the
// folder is emptied in between. The exit code is checked before a dump is indexed, because a
// failed run may have none.
class Settings : public MenuTest {};

TEST_F(Settings, EachSwitchFlipsItsStoredValueAndImage) {
  struct Case {
    const char* handler;
    const char* key;
    const char* object;
    const char* on;
    const char* off;
  };
  // The folder is not emptied between the cases. That does no harm, since each case presses its
  // own switch twice and so leaves it at 1 again.
  for (const Case c : {Case{"SoundFXButtonClick", "soundON", "soundFXButton", "sound_on", "sound_off"},
                       Case{"MusicButtonClick", "musicON", "musicButton", "music_on", "music_off"},
                       Case{"RotateButtonClick", "rotateON", "rotateButton", "rotate_unlocked", "rotate_locked"}}) {
    // The same press and dump is played twice: from the default on, the first press must store 0
    // and the second 1.
    const std::string press = std::string("press ") + c.handler + "\ndump\n";
    const MenuRun r = Play("seconds 2.6\n" + press + press, "--pref showtutor=0");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<json> d = r.dumps();
    EXPECT_EQ(d[0]["prefs"][c.key], 0) << c.handler;
    EXPECT_EQ(d[0]["images"][c.object], c.off) << c.handler;
    EXPECT_TRUE(Sounded(d[0], "buttonSFX")) << c.handler;
    EXPECT_EQ(d[1]["prefs"][c.key], 1) << c.handler;
    EXPECT_EQ(d[1]["images"][c.object], c.on) << c.handler;
  }
}

TEST_F(Settings, SwitchesMuteWhatTheySayAndEveryPressReappliesTheMusicFade) {
  // Five seconds outlast the start-up: the menu opens at 2.5 s and restarts the 2 s music fade,
  // which is complete at about 4.5 s. The first dump therefore sees full volume.
  const MenuRun r = Play(
      "seconds 5\ndump\npress SoundFXButtonClick\nframes 1\ndump\npress MusicButtonClick\nframes 1\ndump\npress MusicButtonClick\n"
      "seconds 1\ndump\n",
      "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_GT(d[0]["audio"]["introMusic"]["volume"].get<double>(), 0.99);
  EXPECT_LE(d[1]["sfxVolumeDb"].get<double>(), -80.0) << "effects muted";
  EXPECT_LT(d[1]["audio"]["introMusic"]["volume"].get<double>(), 0.1) << "the sound switch applies the music switch too";
  EXPECT_EQ(d[2]["audio"]["introMusic"]["volume"], 0.0) << "music muted";
  EXPECT_EQ(d[2]["audio"]["inGameMusic"]["volume"], 0.0);
  const double v = d[3]["audio"]["introMusic"]["volume"].get<double>();
  // One second into a 2 s fade the volume is near 0.5, and the bounds leave room on both sides.
  EXPECT_GT(v, 0.3);
  EXPECT_LT(v, 0.7) << "music on again fades in from silence over 2 s";
}

TEST_F(Settings, AStoredSwitchOtherThanOneIsOffAndPressingItStoresOne) {
  // With 5 stored, a press that merely swapped zero and non-zero would store 0. Storing 1 shows
  // that the switch counted as off.
  const MenuRun r = Play("seconds 2.6\ndump\npress SoundFXButtonClick\ndump\n", "--pref showtutor=0 --pref soundON=5");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["images"]["soundFXButton"], "sound_off");
  EXPECT_EQ(d[1]["prefs"]["soundON"], 1);
  EXPECT_EQ(d[1]["images"]["soundFXButton"], "sound_on");
}

// A preferences file that cannot be used costs nothing: its bytes are kept aside, the player is
// told once, the switches start from their defaults, and the next write makes a fresh file.
TEST_F(Settings, AnUnusablePreferencesFileIsSetAsideAndTheSwitchesStartFromTheirDefaults) {
  // Lines of 10 bytes are added until the text passes 1 MiB (1048576 bytes), which ends at
  // 1048580. Each line is a valid setting that turns the music off, so the music_on image below
  // also proves that none of it was applied.
  std::string tooLarge;
  while (tooLarge.size() <= (1u << 20)) tooLarge += "musicON=0\n";
  // The damaged bytes begin with a zero, so the string is built with an explicit length. Without
  // it the string would end there and be empty.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"too large", tooLarge}, {"damaged", std::string("\x00\x7f\xff garbage\n\x01\x02", 15)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty folder also removes the .bad file of the case before, which could otherwise satisfy
    // the check on the kept bytes.
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    std::ofstream(data_ / "prefs.txt", std::ios::binary) << c.bytes;
    MenuRun r = Play("seconds 2.6\ndump\npress MusicButtonClick\ndump\n", "--pref showtutor=0");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<json> d = r.dumps();
    ASSERT_TRUE(d[0]["notice"].is_object());
    EXPECT_EQ(d[0]["notice"]["text"], "Damaged settings file set aside");
    EXPECT_EQ(d[0]["images"]["musicButton"], "music_on") << "the default";
    EXPECT_EQ(d[1]["prefs"]["musicON"], 0);
    EXPECT_EQ(ReadData("prefs.txt.bad"), c.bytes) << "the old bytes are kept as they were";

    // The next start reads the fresh file and has nothing to tell.
    r = Play("seconds 2.6\ndump\n", "--pref showtutor=0");
    ASSERT_EQ(r.code, 0) << r.err;
    d = r.dumps();
    EXPECT_EQ(d[0]["notice"], nullptr);
    EXPECT_EQ(d[0]["images"]["musicButton"], "music_off");
    EXPECT_EQ(ReadData("prefs.txt.bad"), c.bytes);
  }
}

TEST_F(Settings, TheBoardButtonCyclesBlueBrownClassicBlueOnBothPlanes) {
  const std::string press = "press SetNextPlaneMaterial\ndump\n";
  MenuRun r = Play("seconds 2.6\n" + press + press + press, "--pref showtutor=0");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<json> d = r.dumps();
  const char* want[] = {"CheckerBrown", "CheckerClassic", "CheckerBlue"};
  // The cycle starts at blue, stored as 0, so the three presses store 1, 2 and 0.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[i]["materials"]["planeMainMenu"], want[i]);
    EXPECT_EQ(d[i]["prefs"]["material"], (i + 1) % 3);
    EXPECT_TRUE(Sounded(d[i], "comboMagic")) << i;
  }

  // Starting with brown stored shows brown on both planes; the first press then gives classic.
  r = Play("seconds 2.6\ndump\n" + press + "start 1\ndump\n", "--pref showtutor=0 --pref material=1");
  ASSERT_EQ(r.code, 0) << r.err;
  d = r.dumps();
  EXPECT_EQ(d[0]["materials"]["planeMainMenu"], "CheckerBrown");
  EXPECT_EQ(d[1]["materials"]["planeMainMenu"], "CheckerClassic");
  EXPECT_EQ(d[2]["materials"]["planeGame"], "CheckerClassic") << "the play field's plane follows";

  // A stored value outside the cycle leaves the board alone.
  r = Play("seconds 2.6\n" + press, "--pref showtutor=0 --pref material=7");
  ASSERT_EQ(r.code, 0) << r.err;
  d = r.dumps();
  EXPECT_EQ(d[0]["materials"]["planeMainMenu"], "CheckerBlue");
  // The press changes neither the board nor the stored 7, and it makes no sound.
  EXPECT_EQ(d[0]["prefs"]["material"], 7);
  EXPECT_FALSE(Sounded(d[0], "comboMagic"));
}

TEST_F(Settings, AboutOpensAndClosesAndExitQuits) {
  // The soundON=0 given here is the text that the last check looks for in prefs.txt.
  const MenuRun r = Play("seconds 2.6\npress aboutClick\ndump\nkey back\nframes 1\ndump\npress exitClick\nframes 2\ndump\n",
                         "--pref showtutor=0 --pref soundON=0");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  ASSERT_EQ(d.size(), 2u) << "the exit button quits the app before the third dump";
  EXPECT_TRUE(IsActive(d[0], "aboutPanel"));
  EXPECT_FALSE(IsActive(d[0], "mainMenuPanel"));
  EXPECT_FALSE(IsActive(d[1], "aboutPanel")) << "the back key closes the about panel";
  EXPECT_TRUE(IsActive(d[1], "mainMenuPanel"));
  EXPECT_NE(ReadData("prefs.txt").find("soundON=0"), std::string::npos) << "quitting writes the preferences";
}

}  // namespace
}  // namespace polyx::test
