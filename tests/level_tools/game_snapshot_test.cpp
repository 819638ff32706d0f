// The solver's saved states: a game put back to a saved moment and played on ends in exactly the
// state, byte for byte, of a fresh game that played the same from the start.
#include "game_session.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <string>

namespace polyx::test {
namespace {

const std::string kLevels = std::string(POLYX_SOURCE_ASSETS) + "/levels";

// A shot at the first grown shape, along (dx, dz).
void Shoot(GameSession& g, float dx, float dz, float force) {
  for (const ShapeView& s : g.ActiveShapes())
    if (s.mature && !s.removed) {
      std::string error;
      ASSERT_TRUE(g.Launch(s.index, dx, dz, force, error)) << error;
      return;
    }
  FAIL() << "no shape to shoot";
}

// A shot of the first grown shape straight at the nearest shape of its own kind: a contact
// that records a breeding partner.
void ShootAtOwnKind(GameSession& g) {
  const std::vector<ShapeView> shapes = g.ActiveShapes();
  for (const ShapeView& a : shapes) {
    if (!a.mature || a.removed) continue;
    const ShapeView* best = nullptr;
    float bestD = 1e9f;
    for (const ShapeView& b : shapes) {
      const float d = glm::length(glm::vec2(b.pos.x - a.pos.x, b.pos.z - a.pos.z));
      if (b.index != a.index && b.kind == a.kind && d < bestD) best = &b, bestD = d;
    }
    if (!best) continue;
    std::string error;
    ASSERT_TRUE(g.Launch(a.index, best->pos.x - a.pos.x, best->pos.z - a.pos.z, 20.f, error)) << error;
    return;
  }
  FAIL() << "no two shapes of one kind";
}

void StartGame(GameSession& g, int level) {
  std::string error;
  ASSERT_TRUE(g.Init(kLevels, 7, error)) << error;
  ASSERT_TRUE(g.Start(level, error)) << error;
  g.Frames(60);  // grown up
}

// The end state of: start, one shot along +z, settle, a second shot along -x, settle.
std::string PlayedFresh(int level) {
  GameSession g;
  StartGame(g, level);
  Shoot(g, 0.f, 1.f, 18.f);
  g.Frames(90);
  Shoot(g, -1.f, 0.f, 22.f);
  g.Frames(150);
  return g.StateBytes();
}

// The first level from `from` on whose board two shapes share a kind, so a shot can record a
// breeding partner. The shipped boards are redesigned now and then; the test must not depend on
// which of them happen to hold such a pair.
int LevelWithTwoOfAKind(int from) {
  for (int level = from; level <= 320; ++level) {
    GameSession g;
    std::string error;
    if (!g.Init(kLevels, 7, error) || !g.Start(level, error)) continue;
    const std::vector<ShapeView> shapes = g.ActiveShapes();
    for (const ShapeView& a : shapes)
      for (const ShapeView& b : shapes)
        if (a.index != b.index && a.kind == b.kind) return level;
  }
  return 0;
}

TEST(GameSnapshot, RestoredRunsEndExactlyAsFreshOnes) {
  for (int from : {40, 150, 250}) {
    const int level = LevelWithTwoOfAKind(from);
    ASSERT_NE(level, 0) << "no board from level " << from << " on holds two shapes of one kind";
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string fresh = PlayedFresh(level);
    ASSERT_FALSE(fresh.empty());

    GameSession g;
    StartGame(g, level);
    GameSession::Saved start;
    g.Save(start);
    // Other futures first, so the restores have something to undo: shots into shapes of the
    // same kind, then a different shot, then one saved deeper and played on.
    ShootAtOwnKind(g);
    g.Frames(200);
    EXPECT_NE(g.StateBytes(), fresh);
    g.Restore(start);
    Shoot(g, 1.f, 0.f, 25.f);
    g.Frames(200);
    g.Restore(start);
    Shoot(g, 0.f, 1.f, 18.f);
    g.Frames(90);
    GameSession::Saved middle;
    g.Save(middle);
    Shoot(g, 0.f, -1.f, 30.f);
    g.Frames(150);
    // Back past the latest saved state (the whole copy), then from it again (only written pages).
    g.Restore(start);
    Shoot(g, 0.f, 1.f, 18.f);
    g.Frames(90);
    Shoot(g, -1.f, 0.f, 22.f);
    g.Frames(150);
    EXPECT_EQ(g.StateBytes(), fresh) << "restored from a state saved before a later one";
    g.Restore(start);
    Shoot(g, 0.f, 1.f, 18.f);
    g.Frames(90);
    Shoot(g, -1.f, 0.f, 22.f);
    g.Frames(150);
    EXPECT_EQ(g.StateBytes(), fresh) << "restored again from the latest saved state";
  }
}

TEST(GameSnapshot, FrameCountFollowsTheRestoredState) {
  GameSession g;
  StartGame(g, 40);
  GameSession::Saved s;
  g.Save(s);
  const long at = g.FrameNumber();
  g.Frames(33);
  g.Restore(s);
  EXPECT_EQ(g.FrameNumber(), at);
  EXPECT_EQ(g.FramesRun(), at + 33);
}

}  // namespace
}  // namespace polyx::test
