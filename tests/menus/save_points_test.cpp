// Progress that survives a restart: the two save files written at the save points and whenever
// the player leaves the app with unsaved counters, read back at the next start, and damaged or
// half-written files never costing what is still whole.
#include "menus/menu_run.h"

#include "progress/save_files.h"
#include "progress/save_format.h"

#include <gtest/gtest.h>

#include <fstream>

namespace polyx::test {
namespace {

using nlohmann::json;

class SavePoints : public MenuTest {
 protected:
  std::vector<std::string> Shapes(int level) {
    const MenuRun r = Play("start " + std::to_string(level) + "\nframes 1\ndump\n", kMenu);
    const std::vector<json> d = r.dumps();
    std::vector<std::string> names;
    if (r.code != 0 || d.empty()) {
      ADD_FAILURE() << r.err;
      return names;
    }
    for (const json& s : d[0]["shapes"]) names.push_back(s["name"].get<std::string>());
    return names;
  }
  void WriteData(const std::string& name, const std::string& bytes) {
    std::ofstream(data_ / name, std::ios::binary) << bytes;
  }
  static constexpr const char* kMenu = "--pref showtutor=0";
};

TEST_F(SavePoints, AFirstWinOfLevelOneWritesTheScoreFileAndARestartReadsItBack) {
  const std::vector<std::string> names = Shapes(1);
  ASSERT_EQ(names.size(), 2u);
  // Through the menus as a player goes: start, the level selection, its start button.
  MenuRun r = Play("seconds 2.6\npress startClick\npress LSPstartClick\nuntil running 5\nseconds 0.5\nlaunch " +
                       names[0] + " at " + names[1] + " 10\nuntil winning 5\nseconds 4\ndump\n",
                   kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  const json won = r.dumps().at(0);
  const int total = won["score"]["hiscore"].get<int>();
  ASSERT_GT(total, 0);

  ASSERT_TRUE(DataExists("sound.dat"));
  EXPECT_EQ(ReadData("sound.dat").size(), 147564 + kSaveLibraryName.size());
  const SaveFileLoad<ScoreData> scores = LoadScoreFile(data_.string());
  ASSERT_EQ(scores.status, SaveFileStatus::kLoaded) << scores.reason;
  ASSERT_EQ(scores.records.size(), 8192u);
  EXPECT_EQ(scores.records[0].world_record, total);
  for (size_t i = 1; i < scores.records.size(); ++i) ASSERT_EQ(scores.records[i].world_record, 0) << i;
  const SaveFileLoad<AchData> counters = LoadAchFile(data_.string());
  ASSERT_EQ(counters.status, SaveFileStatus::kLoaded) << counters.reason;
  int cleared = 0;
  for (const AchData& a : counters.records) cleared += a.collected;
  EXPECT_EQ(cleared, 2);

  // The same player starts the game again.
  r = Play("frames 1\ndump\nseconds 2.6\npress startClick\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["score"]["lastClearedLevel"], 2) << "loaded before the first frame";
  EXPECT_EQ(d[0]["score"]["gameScore"], total);
  EXPECT_EQ(d[0]["score"]["collected"], won["score"]["collected"]);
  EXPECT_EQ(d[1]["texts"].value("inputField", ""), "2");
  EXPECT_EQ(d[1]["texts"].value("LSPScoreText", "").find("GAME SCORE:</size>\n" + std::to_string(total)) == std::string::npos,
            false);
}

TEST_F(SavePoints, AnUnreadableFileIsSetAsideAndTheGameStartsClean) {
  struct Case {
    const char* file;
    std::string bytes;
  };
  std::vector<std::uint8_t> scoreBytes;
  {
    // The score file's records in the counter file: valid bytes, the wrong contents.
    WriteBestScores({100, 100});
    const std::string bytes = ReadData("sound.dat");
    scoreBytes.assign(bytes.begin(), bytes.end());
    std::filesystem::remove(data_ / "sound.dat");
  }
  const Case cases[] = {{"sound.dat", "not a save file at all"},
                        {"sound.dat", ""},
                        {"audio.dat", std::string(scoreBytes.begin(), scoreBytes.end())}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    WriteData(c.file, c.bytes);
    const MenuRun r = Play("frames 1\ndump\nseconds 2.6\ndump\n", kMenu);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<json> d = r.dumps();
    EXPECT_EQ(d[0]["score"]["lastClearedLevel"], 1) << c.file;
    EXPECT_EQ(d[0]["score"]["collected"], json::array({0, 0, 0, 0, 0, 0})) << c.file;
    EXPECT_TRUE(IsActive(d[1], "mainMenuPanel")) << c.file;
    ASSERT_TRUE(d[1]["notice"].is_object()) << c.file;
    EXPECT_EQ(d[1]["notice"]["text"], "Damaged progress file set aside");
    EXPECT_FALSE(DataExists(c.file)) << c.file;
    EXPECT_EQ(ReadData(std::string(c.file) + ".bad"), c.bytes) << "the old bytes are kept as they were";
  }
}

// A crash between writing the new file and renaming it over the old one leaves a temporary file
// beside the old one: the old progress is what the next start reads, and the leftover is ignored.
TEST_F(SavePoints, ACrashBeforeTheRenameLeavesTheOldFileInForce) {
  WriteBestScores({250, 120});
  const std::string old = ReadData("sound.dat");
  WriteData("sound.dat.tmp.4242.0", old.substr(0, old.size() / 2));
  const MenuRun r = Play("frames 1\ndump\nseconds 2.6\npress startClick\ndump\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.dumps();
  EXPECT_EQ(d[0]["score"]["lastClearedLevel"], 3);
  EXPECT_EQ(d[0]["score"]["gameScore"], 370);
  EXPECT_EQ(d[1]["notice"], nullptr) << "nothing was damaged";
  EXPECT_EQ(ReadData("sound.dat"), old) << "loading never rewrites";
  EXPECT_FALSE(DataExists("sound.dat.bad"));
}

// Counters earned since the last save point are written when the app is closed or loses focus
// in the middle of a level; with nothing new, nothing is written.
TEST_F(SavePoints, QuittingOrLosingFocusDuringALevelSavesTheNewCounters) {
  const std::vector<std::string> names = Shapes(2);
  ASSERT_EQ(names.size(), 3u);
  for (const char* leave : {"quit", "focus false"}) {
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    const MenuRun r = Play("start 2\nseconds 0.5\nlaunch " + names[0] + " at " + names[1] + " 12\nframes 12\ndump\n" +
                               leave + "\n",
                           kMenu);
    ASSERT_EQ(r.code, 0) << leave << ": " << r.err;
    const json d = r.dumps().at(0);
    ASSERT_EQ(d["gameState"], "running") << leave;
    const SaveFileLoad<AchData> saved = LoadAchFile(data_.string());
    ASSERT_EQ(saved.status, SaveFileStatus::kLoaded) << leave << ": " << saved.reason;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(saved.records[k].collected, d["score"]["collected"][k].get<int>()) << leave;
    EXPECT_FALSE(DataExists("sound.dat")) << "no best score changed";
  }
  std::filesystem::remove_all(data_);
  std::filesystem::create_directories(data_);
  const MenuRun r = Play("start 2\nseconds 0.5\nfocus false\nquit\n", kMenu);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(DataExists("audio.dat"));
  EXPECT_FALSE(DataExists("sound.dat"));
}

}  // namespace
}  // namespace polyx::test
