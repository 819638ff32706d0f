// The search's wider look and the adaptive player's way out of a board it cannot plan through.
#include "game/shot_search.h"
#include "solver.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

namespace fs = std::filesystem;

std::vector<BoardShape> ThreeShapes() {
  std::vector<BoardShape> s(3);
  s[0] = BoardShape{0, 0, glm::vec3(0.f, 0.5f, -3.f), true, false, 2.f};
  s[1] = BoardShape{1, 1, glm::vec3(1.f, 0.5f, 2.f), true, false, 2.f};
  s[2] = BoardShape{2, 2, glm::vec3(-2.f, 0.5f, 0.f), true, false, 2.f};
  return s;
}

// A screen far larger than the board: every drag stays on it.
std::optional<glm::vec2> WideScreen(const glm::vec3& p) { return glm::vec2(1000.f + 40.f * p.x, 1000.f + 40.f * p.z); }

float TurnDeg(const ShotCandidate& from, const ShotCandidate& to) {
  return glm::degrees(std::atan2(from.dx * to.dz - from.dz * to.dx, from.dx * to.dx + from.dz * to.dz));
}

TEST(ShotSpread, TurnedAndGentlerShotsJoinTheAimedOnesAndNothingElseChanges) {
  const std::vector<BoardShape> shapes = ThreeShapes();
  const glm::vec2 screen(2000.f, 2000.f);
  const std::vector<ShotCandidate> plain = CandidateShots(shapes, WideScreen, screen);
  ASSERT_FALSE(plain.empty());
  const std::vector<ShotCandidate> same = CandidateShots(shapes, WideScreen, screen, ShotSpread{});
  ASSERT_EQ(same.size(), plain.size()) << "an empty spread is the first look";
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_TRUE(same[i].shape == plain[i].shape && same[i].dx == plain[i].dx && same[i].dz == plain[i].dz &&
                same[i].force == plain[i].force)
        << i;

  const ShotSpread spread{{4.f, -4.f, 8.f}, {1.3f}};
  const std::vector<ShotCandidate> wide = CandidateShots(shapes, WideScreen, screen, spread);
  for (size_t i = 1; i < wide.size(); ++i) EXPECT_LE(wide[i - 1].prior, wide[i].prior) << "best first";
  // Every shot of the first look is there, and beside each aimed one its turned copies, same
  // shape and force, each after it.
  for (const ShotCandidate& p : plain) {
    const ShotCandidate* itself = nullptr;
    std::vector<float> turns;
    for (const ShotCandidate& w : wide) {
      if (w.shape != p.shape || w.force != p.force) continue;
      const float t = TurnDeg(p, w);
      if (std::abs(t) < 0.05f) itself = &w;
      for (float want : spread.turnsDeg)
        if (std::abs(t - want) < 0.05f) {
          turns.push_back(want);
          EXPECT_GT(w.prior, p.prior) << "a turned shot is tried after the straight one";
        }
    }
    ASSERT_NE(itself, nullptr) << "shape " << p.shape << " force " << p.force;
    // The three shapes here are of three kinds: every shot is aimed, none is into a mate.
    EXPECT_EQ(turns.size(), spread.turnsDeg.size()) << "shape " << p.shape << " force " << p.force;
  }
  // A force between the ones the first look tries: more straight shots than it has.
  size_t straight = 0;
  for (const ShotCandidate& w : wide)
    for (const ShotCandidate& p : plain)
      if (w.shape == p.shape && std::abs(TurnDeg(p, w)) < 0.05f) {
        ++straight;
        break;
      }
  EXPECT_GT(straight, plain.size());
}

// A levels folder of its own with level 1 as `layout`.
class OwnLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("polyx-adaptive-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void WriteLevel1(const std::string& layout) { std::ofstream(dir_ / "level001.txt") << layout; }
  fs::path dir_;
};

TEST_F(OwnLevels, AnAdaptivePlayerWithNoWinningPlanStillPlaysItsMoves) {
  // Twelve shapes far apart for four moves: no plan wins it, yet a person plays on, each shot
  // the one that clears most, until the moves run out.
  std::string layout;
  int i = 0;
  for (float x : {-3.5f, 0.f, 3.5f})
    for (float z : {-5.f, -1.7f, 1.7f, 5.f}) {
      layout += std::string(i++ % 2 ? "Cone" : "Cube") + "\n(" + std::to_string(x) + ", 0.5, " + std::to_string(z) +
                ")\n";
    }
  WriteLevel1(layout);
  AdaptiveOptions a;
  a.level = 1;
  a.seed = 3;
  a.noiseSeed = 5;
  a.levelsDir = dir_.string();
  a.planBudgetSeconds = 0.3;
  const AdaptiveResult r = PlayAdaptive(a);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_FALSE(r.won) << r.end;
  EXPECT_GE(r.guesses, 1) << r.end;
  EXPECT_GE(r.shots, 2) << r.end;
  EXPECT_NE(r.end.find("without a winning plan"), std::string::npos) << r.end;
}

TEST_F(OwnLevels, TheKindsDealtAreKnownWithoutASearchAndTwoGroupsHaveThirty) {
  // The generator skips a seed whose kinds it has seen before searching it: the look-up must
  // name the same kinds the search then plays, and a board of two groups must come in every
  // ordered pair of the six kinds and no others.
  WriteLevel1("Cube\n(-2, 0.5, -3)\nCone\n(2, 0.5, 3)\nCube\n(2, 0.5, -3)\n");
  std::set<std::string> dealt;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    std::string error;
    const std::string kinds = RelabellingOf(1, seed, dir_.string(), error);
    ASSERT_TRUE(error.empty()) << error;
    if (seed <= 12) {
      SolveOptions so = SolveOptionsFor(1, seed, dir_.string(), 0.05);
      EXPECT_EQ(kinds, Solve(so).relabelling) << "seed " << seed;
    }
    std::istringstream words(kinds);
    std::string a, b, c;
    ASSERT_TRUE(words >> a >> b >> c) << kinds;
    EXPECT_EQ(a, c) << "one group, one kind: " << kinds;
    EXPECT_NE(a, b) << kinds;
    dealt.insert(kinds);
  }
  EXPECT_EQ(dealt.size(), 30u);
  std::string error;
  EXPECT_EQ(RelabellingOf(2, 1, dir_.string(), error), "");
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace polyx::test
