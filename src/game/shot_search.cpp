/*
 * Chooses shots and judges their outcomes by geometry and arithmetic alone, keeping no state
 * between calls. CandidateShots lists drags that fit the screen, ordered by prior; the caller
 * plays them out and hands the outcomes to OutcomesToFollow, which picks the few to pursue.
 * BranchPoint tells the caller when a played board is ready for its next shot. Equal inputs give
 * equal order, which a repeatable search relies on.
 */
#include "game/shot_search.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace polyx {

namespace {

// Pixels a drag point keeps from the screen's edge.
constexpr float kScreenMargin = 12.f;

// Whether a finger can make the drag: the shape and the point it is pulled to are on the screen.
bool DragOnScreen(const ScreenOfFn& screenOf, glm::vec2 size, const glm::vec3& pos, const glm::vec3& dir, float force,
                  float mag) {
  // The finger pulls opposite to the shot, by force / mag: force 30 at 2 per unit ends 15 units
  // behind the shape. A point the camera cannot show fails too.
  for (const glm::vec3& p : {pos, pos - dir * (force / mag)}) {
    const auto s = screenOf(p);
    if (!s || s->x < kScreenMargin || s->y < kScreenMargin || s->x > size.x - kScreenMargin ||
        s->y > size.y - kScreenMargin)
      return false;
  }
  return true;
}

}  // namespace

// Keeps four decimals, so 0.70710678 becomes 0.7071; the height component of u is dropped.
ShotCandidate ShotAlong(int shape, const glm::vec3& u, float force, float prior) {
  ShotCandidate c;
  c.shape = shape;
  c.dx = std::round(u.x * 1e4f) / 1e4f;
  c.dz = std::round(u.z * 1e4f) / 1e4f;
  c.force = force;
  c.prior = prior;
  return c;
}

std::vector<ShotCandidate> CandidateShots(const std::vector<BoardShape>& all, const ScreenOfFn& screenOf,
                                          glm::vec2 size, const ShotSpread& spread) {
  std::vector<BoardShape> shapes;
  for (const BoardShape& s : all)
    if (!s.removed) shapes.push_back(s);
  std::vector<ShotCandidate> out;
  for (const BoardShape& a : shapes) {
    if (!a.mature) continue;
    const float mag = a.magMultiplier;
    // The pointers lead into shapes, which must not change while they are in use.
    std::vector<std::pair<float, const BoardShape*>> targets;
    for (const BoardShape& b : shapes)
      if (b.index != a.index && b.kind != a.kind && b.mature) {
        const glm::vec2 d(b.pos.x - a.pos.x, b.pos.z - a.pos.z);
        targets.emplace_back(glm::length(d), &b);
      }
    std::sort(targets.begin(), targets.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    if (targets.size() > 5) targets.resize(5);
    for (const auto& [dist, b] : targets) {
      // Guards the division below against two shapes at the same spot.
      if (dist < 1e-3f) continue;
      const glm::vec3 u = glm::vec3(b->pos.x - a.pos.x, 0.f, b->pos.z - a.pos.z) / dist;
      float blockSame = 0.f, blockOther = 0.f;
      // Counts shapes in the way: those between the two along the line and less than 1.05 to its
      // side. With the target 10 away along x, a shape at (4, 0.5) counts; one at (12, 0) lies
      // beyond and does not.
      for (const BoardShape& c : shapes) {
        if (c.index == a.index || c.index == b->index) continue;
        const glm::vec3 r(c.pos.x - a.pos.x, 0.f, c.pos.z - a.pos.z);
        const float t = glm::dot(r, u);
        if (t <= 0.f || t >= dist) continue;
        const float perp = glm::length(r - u * t);
        if (perp < 1.05f) (c.kind == a.kind ? blockSame : blockOther) += 1.f;
      }
      // Grows with the square root of the distance: 13 units give (13 + 2.5) / 1.6, about 9.7.
      const float need = (std::sqrt(2.f * 6.5f * dist) + 2.5f) / 1.6f;
      // The strongest shot whose drag stays on the screen.
      float lo = 0.f, hi = kMaxShotForce;
      // Bisection keeps lo at a force that fits, or at 0 if none was found. When the full force
      // fits, lo equals hi and the loop is skipped; otherwise eight halvings bring 30 down to
      // about 0.12.
      if (DragOnScreen(screenOf, size, a.pos, u, hi, mag)) lo = hi;
      for (int it = 0; it < 12 && hi - lo > 0.2f; ++it) {
        const float mid = 0.5f * (lo + hi);
        (DragOnScreen(screenOf, size, a.pos, u, mid, mag) ? lo : hi) = mid;
      }
      // Rounds down, since rounding up could push the drag off the screen.
      const float maxF = std::floor(lo * 10.f) / 10.f;
      if (maxF < 2.f) continue;
      std::vector<float> forces;
      // The order matters: earlier forces get the lower prior, and a later one within 1.5 of a
      // kept one is dropped. At 13 units with maxF 30 the list 16, 30, 24, 16.5, 9.7 loses 16.5;
      // with maxF 12.3 only 12.3 and 9.7 remain.
      std::vector<float> tryForces = {16.f, maxF, 24.f, need * 1.7f, need};
      for (float k : spread.forceFactors) tryForces.push_back(need * k);
      for (float f : tryForces) {
        f = std::min(std::round(f * 10.f) / 10.f, maxF);
        if (f < 2.f) continue;
        bool dup = false;
        for (float h : forces) dup = dup || std::abs(h - f) < 1.5f;
        if (!dup) forces.push_back(f);
      }
      int rank = 0;
      // A shape of the shooter's own kind in the way costs far more than another: at distance 10,
      // one gives 30 instead of 13.
      const float prior0 = dist + 20.f * blockSame + 3.f * blockOther;
      for (float f : forces) {
        if (!DragOnScreen(screenOf, size, a.pos, u, f, mag)) continue;
        const float prior = prior0 + 1.5f * static_cast<float>(rank++);
        out.push_back(ShotAlong(a.index, u, f, prior));
        for (float turn : spread.turnsDeg) {
          const float r = glm::radians(turn), cs = std::cos(r), sn = std::sin(r);
          // Turns u in the board plane: (1, 0) turned by 90 degrees becomes (0, 1) in x and z.
          const glm::vec3 v(u.x * cs - u.z * sn, 0.f, u.x * sn + u.z * cs);
          if (!DragOnScreen(screenOf, size, a.pos, v, f, mag)) continue;
          // At the default rate a turn of 8 degrees adds 5 to the prior; rank is left alone, so
          // turns do not delay the next force.
          out.push_back(ShotAlong(a.index, v, f, prior + spread.priorPerDegree * std::abs(turn)));
        }
      }
    }
  }
  // Breeding: a gentle shot into the nearest grown shape of the same kind, tried after the
  // clears nearby, since some boards cannot be emptied without a birth.
  for (const BoardShape& a : shapes) {
    if (!a.mature) continue;
    const BoardShape* mate = nullptr;
    float best = 1e9f;
    for (const BoardShape& b : shapes) {
      if (b.index == a.index || b.kind != a.kind || !b.mature) continue;
      const float d = glm::length(glm::vec2(b.pos.x - a.pos.x, b.pos.z - a.pos.z));
      if (d > 1e-3f && d < best) best = d, mate = &b;
    }
    if (!mate) continue;
    const glm::vec3 u = glm::vec3(mate->pos.x - a.pos.x, 0.f, mate->pos.z - a.pos.z) / best;
    const float mag = a.magMultiplier;
    const float need = (std::sqrt(2.f * 6.5f * best) + 2.5f) / 1.6f;
    int rank = 0;
    for (float f : {need, need * 1.5f}) {
      // A mate 2 units away gives forces 4.7 and 7.1 with priors 8 and 9.5. Unlike the aimed
      // shots, a force whose drag does not fit is skipped, not reduced.
      f = std::clamp(std::round(f * 10.f) / 10.f, 2.f, kMaxShotForce);
      if (!DragOnScreen(screenOf, size, a.pos, u, f, mag)) continue;
      out.push_back(ShotAlong(a.index, u, f, best + 6.f + 1.5f * static_cast<float>(rank++)));
    }
  }
  // Stable, so on equal priors aimed shots stay ahead of breeding shots, which were added later.
  std::stable_sort(out.begin(), out.end(),
                   [](const ShotCandidate& x, const ShotCandidate& y) { return x.prior < y.prior; });
  return out;
}

std::vector<std::size_t> OutcomesToFollow(const std::vector<std::pair<ShotOutcome, std::size_t>>& results,
                                          std::size_t maxFollow) {
  // Keep what can still be won, best first: most shapes gone, then the earliest.
  std::vector<std::pair<ShotOutcome, std::size_t>> live;
  for (const auto& r : results) {
    const ShotOutcome& out = r.first;
    if (out.status != 0 || out.movesLeft < 1) continue;
    // Allows at most four shapes per move left: with 2 moves, 8 shapes stay in and 9 are dropped.
    if (out.remaining > 4 * out.movesLeft) continue;
    live.push_back(r);
  }
  std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
    if (a.first.remaining != b.first.remaining) return a.first.remaining < b.first.remaining;
    return a.first.frame < b.first.frame;
  });
  // Outcomes that left the same number of shapes at the same moment are most likely the same.
  std::set<std::pair<int, long>> seen;
  std::vector<std::size_t> follow;
  for (const auto& [out, i] : live) {
    if (follow.size() >= maxFollow) break;
    // A repeat is passed over without using up one of the maxFollow places.
    if (!seen.insert({out.remaining, out.frame}).second) continue;
    follow.push_back(i);
  }
  return follow;
}

BranchPoint BranchPoint::ForFrameTime(float dt) {
  BranchPoint b;
  // Rounds up so the wait is not cut short; the small subtraction keeps a quotient like 90.0000005
  // from costing an extra frame. At 60 frames a second the gap is 90 frames and the cap 240. dt
  // must be above zero.
  b.gapFrames = static_cast<long>(std::ceil(kMinGap / dt - 1e-6));
  b.capFrames = static_cast<long>(std::ceil(kSettleCap / dt));
  return b;
}

// With those numbers, a board quiet from frame 40 is ready at 90, and one that never settles at
// 240. At the level start the gap does not apply, so two quiet frames are enough. Without a grown
// shape or a move it is never ready, however long the wait.
bool BranchPoint::Reached(long since, long quiet, bool afterLaunch, bool anyShooter, int movesLeft) const {
  const bool settled = quiet >= kQuietFrames;
  return movesLeft >= 1 && anyShooter && (!afterLaunch || since >= gapFrames) && (settled || since >= capFrames);
}

}  // namespace polyx
