// A save point whose write fails (the disk full, the folder not writable) costs nothing: the old
// file still loads as it was, the change flag stays set so that the next save point writes the
// records, the log says what was not saved, and the game plays on.
#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "progress/failing_storage.h"
#include "progress/save_files.h"
#include "progress/score_manager.h"
#include "progress/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace polyx {
namespace {

using test::TempFolder;

/// One of the two save files, as the score manager saves it.
struct SaveCase {
  const char* what;
  const char* fileName;     ///< in the data folder
  rlim_t fullAfter;         ///< a disk that takes no more than this many bytes of a new file
  const char* logged;       ///< what the log says when the write fails
  bool* flag;               ///< the change flag of the file
  std::function<void(ScoreManager&, int)> change;  ///< puts `value` into one record
  std::function<void(ScoreManager&)> save;
  std::function<int(const std::string& folder)> loadedValue;  ///< that record as the file holds it; -1 unloadable
};

std::vector<SaveCase> Cases() {
  return {
      {"best scores", "sound.dat", 64 * 1024, "best scores not saved", &GameManager::data_save_dirty,
       [](ScoreManager& sm, int v) { sm.score_data[41].world_record = v; }, [](ScoreManager& sm) { sm.SaveScore(); },
       [](const std::string& f) {
         const SaveFileLoad<ScoreData> l = LoadScoreFile(f);
         return l.status == SaveFileStatus::kLoaded ? l.records[41].world_record : -1;
       }},
      {"collection counters", "audio.dat", 100, "collection counters not saved", &GameManager::ach_save_dirty,
       [](ScoreManager& sm, int v) { sm.ach_data[4].collected = v; }, [](ScoreManager& sm) { sm.SaveAch(); },
       [](const std::string& f) {
         const SaveFileLoad<AchData> l = LoadAchFile(f);
         return l.status == SaveFileStatus::kLoaded ? l.records[4].collected : -1;
       }},
  };
}

/// A score manager in a world whose data folder is `folder`, as the game has one.
struct Scores {
  explicit Scores(const std::string& folder) {
    world.SetDataFolder(folder);
    manager = world.CreateObject("scores")->AddComponent<ScoreManager>();
  }
  World world;
  ScoreManager* manager = nullptr;
};

TEST(FailedSave, AFullDiskKeepsTheOldFileAndTheFlagAndTheNextSavePointWrites) {
  for (const SaveCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    Scores s(folder.path());
    c.change(*s.manager, 250);
    *c.flag = true;
    c.save(*s.manager);
    ASSERT_FALSE(*c.flag);
    ASSERT_EQ(c.loadedValue(folder.path()), 250);

    c.change(*s.manager, 900);
    *c.flag = true;
    {
      const test::FileSizeLimit diskFull(c.fullAfter);
      c.save(*s.manager);
    }
    EXPECT_TRUE(*c.flag) << "a failed write must leave the flag set";
    EXPECT_TRUE(s.world.log().HasError(c.logged));
    EXPECT_EQ(c.loadedValue(folder.path()), 250) << "the old file must still load as it was";
    EXPECT_EQ(folder.List(), std::vector<std::string>{c.fileName}) << "nothing but the file may be left";

    // The disk has room again: the next save point writes what the failed one could not.
    c.save(*s.manager);
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(c.loadedValue(folder.path()), 900);
  }
}

TEST(FailedSave, AnUnwritableFolderKeepsTheOldFileAndTheFlag) {
  for (const SaveCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    {
      Scores s(folder.path());
      c.change(*s.manager, 250);
      *c.flag = true;
      c.save(*s.manager);
      ASSERT_FALSE(*c.flag);
    }
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const int outcome = test::RunUnprivileged([&] {
      Scores s(folder.path());
      c.change(*s.manager, 900);
      *c.flag = true;
      c.save(*s.manager);
      if (!*c.flag) return 1;
      return s.world.log().HasError(c.logged) ? 0 : 2;
    });
    if (outcome == test::kCouldNotDropRoot) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(outcome, 0) << "1: the flag was cleared, 2: the log did not say so";
    EXPECT_EQ(c.loadedValue(folder.path()), 250);
    EXPECT_EQ(folder.List(), std::vector<std::string>{c.fileName});
  }
}

/// Fills `folder` with the bad copies `name`.bad, .bad.1 ... .bad.`last`, each holding its number.
void FillBadCopies(const TempFolder& folder, const std::string& name, int last) {
  for (int n = 0; n <= last; ++n) {
    const std::string text = std::to_string(n);
    test::WriteBytes(folder / ("/" + name + ".bad" + (n == 0 ? "" : "." + text)),
                     std::vector<std::uint8_t>(text.begin(), text.end()));
  }
}

const std::vector<std::uint8_t> kDamaged = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};

TEST(FailedSave, ManyEarlierBadCopiesNeitherCostTheDamagedFileNorPileUp) {
  for (const SaveCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    // Years of damaged files: every name up to .bad.999 is taken.
    FillBadCopies(folder, c.fileName, 999);
    test::WriteBytes(folder / ("/" + std::string(c.fileName)), kDamaged);
    Scores s(folder.path());
    s.manager->LoadScore();
    s.manager->LoadAch();
    EXPECT_FALSE(s.manager->loadProblem.empty());
    c.change(*s.manager, 900);
    *c.flag = true;
    c.save(*s.manager);

    // The damaged bytes are kept as the newest copy, beside the four newest before them; the
    // save point then writes the new records.
    const std::string name = c.fileName;
    EXPECT_EQ(test::ReadBytes(folder / ("/" + name + ".bad.1000")), kDamaged);
    EXPECT_EQ(folder.List(), (std::vector<std::string>{name, name + ".bad.1000", name + ".bad.996", name + ".bad.997",
                                                       name + ".bad.998", name + ".bad.999"}));
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(c.loadedValue(folder.path()), 900);
  }
}

TEST(FailedSave, ADamagedFileThatCannotBeSetAsideIsNeverSavedOver) {
  for (const SaveCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string name = c.fileName;
    // The highest copy number there can be is taken: no name is left to move the file to.
    test::WriteBytes(folder / ("/" + name + ".bad.999999999"), {1});
    test::WriteBytes(folder / ("/" + name), kDamaged);
    Scores s(folder.path());
    s.manager->LoadScore();
    s.manager->LoadAch();
    EXPECT_NE(s.manager->loadProblem.find("not be saved over"), std::string::npos) << s.manager->loadProblem;
    c.change(*s.manager, 900);
    *c.flag = true;
    c.save(*s.manager);
    EXPECT_EQ(test::ReadBytes(folder / ("/" + name)), kDamaged) << "the damaged file was written over";
    EXPECT_TRUE(*c.flag) << "what was not written stays marked unsaved";
    EXPECT_TRUE(s.world.log().HasError(c.logged));
  }
}

/// The whole game, in this process, on the fixture levels.
class GameOnAFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    AppConfig cfg;
    cfg.headless = true;
    cfg.scripted = true;
    cfg.dataDir = folder_.path();
    cfg.levelsDir = std::string(POLYX_TEST_DATA) + "/gameplay/levels";
    cfg.seed = 5;
    std::string error;
    ASSERT_TRUE(app_.Init(cfg, RegisterGame, error)) << error;
    runner_ = std::make_unique<ScenarioRunner>(app_);
    InstallGameCommands(*runner_);
  }
  void Run(const std::string& line) {
    std::string error;
    ASSERT_TRUE(runner_->RunLine(line, error)) << line << ": " << error;
  }
  std::vector<std::string> ActiveShapes() {
    std::vector<std::string> names;
    for (GameObject* c : GameManager::instance->levelManager->gameObject()->children())
      if (c->activeInHierarchy()) names.push_back(c->name());
    return names;
  }

  TempFolder folder_;
  App app_;
  std::unique_ptr<ScenarioRunner> runner_;
};

TEST_F(GameOnAFullDisk, AWinWhoseBestCannotBeWrittenPlaysOnAndIsWrittenAtTheNextSavePoint) {
  Run("start 1");
  Run("seconds 0.5");
  const std::vector<std::string> shapes = ActiveShapes();
  ASSERT_EQ(shapes.size(), 2u);
  GameManager* gm = GameManager::instance;
  {
    // The counter file (about 230 bytes) still fits, the score file (about 148 KB) does not.
    const test::FileSizeLimit diskFull(16 * 1024);
    Run("launch " + shapes[0] + " at " + shapes[1] + " 10");
    Run("until winning 10");
    Run("seconds 6");  // the tally and the win's save points
    EXPECT_TRUE(GameManager::data_save_dirty);
    EXPECT_TRUE(app_.world().log().HasError("best scores not saved"));
    EXPECT_EQ(LoadScoreFile(folder_.path()).status, SaveFileStatus::kMissing);
    const SaveFileLoad<AchData> counters = LoadAchFile(folder_.path());
    ASSERT_EQ(counters.status, SaveFileStatus::kLoaded) << counters.reason;
    int cleared = 0;
    for (const AchData& a : counters.records) cleared += a.collected;
    EXPECT_EQ(cleared, 2);

    // The game goes on to the next level as if nothing had happened.
    Run("press WinNextClick");
    Run("until running 10");
    EXPECT_EQ(gm->levelManager->currentLevel, 2);
  }
  const int best = gm->scoreManager->score_data[0].world_record;
  ASSERT_GT(best, 0);
  // Leaving the app is a save point: with room on the disk again the best score is written.
  Run("focus false");
  Run("frames 1");
  EXPECT_FALSE(GameManager::data_save_dirty);
  const SaveFileLoad<ScoreData> scores = LoadScoreFile(folder_.path());
  ASSERT_EQ(scores.status, SaveFileStatus::kLoaded) << scores.reason;
  EXPECT_EQ(scores.records[0].world_record, best);
}

}  // namespace
}  // namespace polyx
