#include "level_design.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>

namespace polyx {

namespace {

// Half the width of a shape seen along a board axis (every kind fits in a unit cube).
constexpr float kHalf = 0.5f;
// Highest z of a chain's shooter: above it the drag for a strong enough shot leaves the screen.
// A chain of four needs about 25 of force, one of three about 20.
constexpr float kChain4ShooterMaxZ = 2.0f;
constexpr float kChain3ShooterMaxZ = 3.6f;
// Least room between a shape and the frame's inner face when placed.
constexpr float kWallRoom = 0.15f;

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// Room between two shapes as axis-aligned unit boxes: the larger of the two axis gaps.
float BoxGap(glm::vec2 a, glm::vec2 b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) - 2.f * kHalf; }

// Distance from p to the segment a-b.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  const float t = len2 > 0.f ? std::clamp(((p - a).x * ab.x + (p - a).y * ab.y) / len2, 0.f, 1.f) : 0.f;
  const glm::vec2 q = a + ab * t;
  return std::hypot(p.x - q.x, p.y - q.y);
}

struct Style {
  int shapesCap = 4;        // most shapes on the board
  int groups = 2;           // kinds in play
  float chainShare = 0.f;   // chance a unit is a chain
  float chain4Share = 0.f;  // chance a chain is four long
  float unitGap = 1.0f;     // least room between shapes of different units
  float chainGap = 0.25f;   // room between neighbours in a chain
  float laneRoom = 0.45f;   // room a line of fire keeps from other shapes, beyond the shapes' width
  float shotMin = 2.5f, shotMax = 5.f;  // shooter to first target, centre to centre
  float edgeShare = 0.f;    // chance a unit is pressed against the frame
  int units = 1;            // units on the board; one move each
};

Style StyleFor(int level, const DesignLimits& lim, std::mt19937_64& rng) {
  std::uniform_real_distribution<float> u01(0.f, 1.f);
  // Difficulty climbs fast through the first hundred levels, then more slowly.
  const float d = std::pow(std::clamp((static_cast<float>(level) - 11.f) / 309.f, 0.f, 1.f), 0.65f);
  Style s;
  // Moves the clock allows a person: the first shot once the shapes have grown (0.8 s), then one
  // every 1.6 s (a shot, then the 1.5 s a finger takes to the next), the last one's flight about
  // 1.2 s. Where the table gives little time, fewer units than moves.
  const int byClock = std::max(1, 1 + static_cast<int>((lim.seconds - 2.0f) / 1.6f));
  const int moves = std::min(lim.moves, byClock);
  // Every level of three moves or more leaves a move to spare, and easier ones often two: a person
  // misses now and then, and a board that needs every move can be lost by the first miss.
  const int spare = moves >= 3 ? 1 + (u01(rng) < Lerp(0.5f, 0.f, d) && moves >= 5 ? 1 : 0) : 0;
  s.units = std::max(1, moves - spare);
  s.shapesCap = static_cast<int>(std::round(Lerp(6.f, 22.f, std::pow(d, 0.8f)) + u01(rng) * 2.f));
  s.groups = std::clamp(2 + static_cast<int>(d * 4.2f + u01(rng) * 1.2f), 2, 6);
  // When the moves are few for the shapes, chains must do the work.
  s.chainShare = Lerp(0.15f, 0.6f, d);
  if (2 * s.units < s.shapesCap / 2) s.chainShare = std::max(s.chainShare, 0.5f);
  s.chain4Share = Lerp(0.1f, 0.5f, d);
  s.unitGap = Lerp(1.1f, 0.4f, d);
  s.chainGap = 0.15f;
  s.laneRoom = Lerp(0.5f, 0.12f, d);
  s.shotMin = Lerp(2.2f, 2.4f, d);
  s.shotMax = Lerp(4.5f, 6.5f, d);
  s.edgeShare = Lerp(0.1f, 0.45f, d);
  return s;
}

// The design ideas after the lessons, and which one each level follows: the first five mixed by
// level, never more than three levels in a row on one idea; the breeding boards on levels of
// their own from 35 on, with room in their moves and clock for a birth and three clears.
enum Idea { kPairs, kChains, kCrowded, kEdge, kLanes, kBreed, kIdeaCount };
constexpr int kMixedIdeas = kLanes + 1;
const char* const kIdeaNames[kIdeaCount] = {"pairs across the board", "chains for combos", "a crowded board",
                                            "shapes along the frame", "narrow lanes", kBreedingIdea};
constexpr int kBreedingLevels[] = {35, 52, 76, 95, 118, 138, 158, 190, 196, 256, 276, 297};

Idea IdeaFor(int level) {
  if (std::find(std::begin(kBreedingLevels), std::end(kBreedingLevels), level) != std::end(kBreedingLevels))
    return kBreed;
  std::vector<int> seq;
  for (int l = 11; l <= level; ++l) {
    int idea = static_cast<int>((static_cast<std::uint32_t>(l) * 2654435761u >> 13) % kMixedIdeas);
    const size_t n = seq.size();
    if (n >= 2 && seq[n - 1] == idea && seq[n - 2] == idea) idea = (idea + 1) % kMixedIdeas;
    seq.push_back(idea);
  }
  return seq.empty() ? kPairs : static_cast<Idea>(seq.back());
}

// Leans a level's style towards its idea.
void Follow(Idea idea, Style& s) {
  switch (idea) {
    case kChains: s.chainShare = std::max(s.chainShare, 0.75f); break;
    case kCrowded: s.shapesCap += 4; s.unitGap = std::min(s.unitGap, 0.6f); break;
    case kEdge: s.edgeShare = std::max(s.edgeShare, 0.8f); break;
    case kLanes: s.laneRoom = std::min(s.laneRoom, 0.1f); s.unitGap = std::min(s.unitGap, 0.45f); break;
    case kBreed: s.chainShare = 0.f; break;
    default: s.chainShare = std::min(s.chainShare, 0.2f); break;
  }
}

std::vector<int> ChainGroups(int len, int groups, std::mt19937_64& rng) {
  std::vector<int> g;
  std::uniform_int_distribution<int> pick(0, groups - 1);
  for (int i = 0; i < len; ++i) {
    int k = pick(rng);
    while (i > 0 && k == g.back()) k = pick(rng);
    g.push_back(k);
  }
  return g;
}

std::vector<int> Counts(const std::vector<DesignUnit>& units, int groups, size_t from) {
  std::vector<int> c(static_cast<size_t>(groups), 0);
  for (size_t i = from; i < units.size(); ++i)
    for (int g : units[i].groups) c[static_cast<size_t>(g)] += 1;
  return c;
}

// True when the units, cleared in their order, keep the board solvable after each one.
bool PlanHolds(const std::vector<DesignUnit>& units, int groups) {
  for (size_t i = 0; i < units.size(); ++i)
    if (!CountsSolvable(Counts(units, groups, i))) return false;
  return true;
}

class Layout {
 public:
  Layout(const BoardArea& area, const Style& s, std::mt19937_64& rng) : a_(area), s_(s), rng_(rng) {}

  // Places `unit` (groups set, cells empty) somewhere it fits; false when it finds no room.
  bool Place(DesignUnit& unit) {
    std::uniform_real_distribution<float> u01(0.f, 1.f);
    const size_t n = unit.groups.size();
    for (int attempt = 0; attempt < 600; ++attempt) {
      const bool edge = u01(rng_) < s_.edgeShare;
      const float room = kHalf + kWallRoom + (edge ? 0.f : 0.35f);
      glm::vec2 dir;
      if (n > 2) {
        // A chain needs a strong shot, and the finger pulls back up the screen only: the shot
        // runs down the board (towards -z), the shooter above the line.
        dir = glm::vec2(0, -1);
      } else if (u01(rng_) < 0.5f) {
        const int k = static_cast<int>(u01(rng_) * 4.f) % 4;
        dir = k == 0 ? glm::vec2(1, 0) : k == 1 ? glm::vec2(-1, 0) : k == 2 ? glm::vec2(0, 1) : glm::vec2(0, -1);
      } else {
        const float ang = u01(rng_) * 6.2831853f;
        dir = glm::vec2(std::cos(ang), std::sin(ang));
      }
      // A chain's shooter stands close: a long run lets a tipping shape stray off the line.
      const float shot = n > 2 ? Lerp(2.2f, 2.9f, u01(rng_)) : Lerp(s_.shotMin, s_.shotMax, u01(rng_));
      // The first target lands in the emptiest sixth of the board, so the whole board is used.
      const glm::vec2 target = PickSpot(room, edge);
      std::vector<glm::vec2> cells;
      cells.push_back(target - dir * shot);
      for (size_t i = 1; i < n; ++i)
        cells.push_back(target + dir * (static_cast<float>(i - 1) * (2.f * kHalf + s_.chainGap)));
      if (n > 2) cells[0] = cells[1] - dir * shot;
      bool ok = true;
      for (glm::vec2& c : cells) {
        c = glm::vec2(std::round(c.x * 100.f) / 100.f, std::round(c.y * 100.f) / 100.f);
        ok = ok && c.x >= a_.minX + kHalf + kWallRoom && c.x <= a_.maxX - kHalf - kWallRoom &&
             c.y >= a_.minZ + kHalf + kWallRoom && c.y <= a_.maxZ - kHalf - kWallRoom;
      }
      if (n > 2 && cells[0].y > (n > 3 ? kChain4ShooterMaxZ : kChain3ShooterMaxZ)) ok = false;
      if (!ok) continue;
      // Chain neighbours keep their tight gap after rounding.
      for (size_t i = 2; i < n && ok; ++i) ok = BoxGap(cells[i - 1], cells[i]) >= s_.chainGap - 0.02f;
      for (const glm::vec2& c : cells)
        for (const glm::vec2& p : placed_) ok = ok && BoxGap(c, p) >= s_.unitGap;
      // This unit's line of fire passes the shapes already placed ...
      const float lane = 2.f * kHalf * 1.2f + s_.laneRoom;
      for (const glm::vec2& p : placed_) ok = ok && SegmentDistance(p, cells[0], cells[1]) >= lane;
      // ... and the lines of fire already planned pass this unit.
      for (const auto& [a, b] : lanes_)
        for (const glm::vec2& c : cells) ok = ok && SegmentDistance(c, a, b) >= lane;
      if (!ok) continue;
      unit.cells = cells;
      for (const glm::vec2& c : cells) placed_.push_back(c);
      lanes_.emplace_back(cells[0], cells[1]);
      return true;
    }
    return false;
  }

  // Places a breeding pair (two shapes of one group, close together) somewhere it fits.
  bool PlaceBreedingPair(DesignUnit& unit) {
    std::uniform_real_distribution<float> u01(0.f, 1.f);
    for (int attempt = 0; attempt < 600; ++attempt) {
      // Room around the pair for the shape born between them and for the frame.
      const glm::vec2 mid = PickSpot(kHalf + kWallRoom + 1.2f, false);
      const float ang = u01(rng_) * 6.2831853f;
      const glm::vec2 dir(std::cos(ang), std::sin(ang));
      // Centre to centre: close enough for a gentle shot, apart enough not to touch at the start.
      const float apart = Lerp(1.7f, 2.2f, u01(rng_));
      std::vector<glm::vec2> cells = {Rounded(mid - dir * (apart / 2.f)), Rounded(mid + dir * (apart / 2.f))};
      bool ok = true;
      for (const glm::vec2& c : cells) ok = ok && Inside(c, kHalf + kWallRoom) && Clear(c, s_.unitGap + 0.3f);
      if (!ok) continue;
      unit.cells = cells;
      for (const glm::vec2& c : cells) placed_.push_back(c);
      lanes_.emplace_back(cells[0], cells[1]);
      breedAt_ = mid;
      breedCells_ = cells;
      return true;
    }
    return false;
  }

  // Places a lone shape within a shot of the breeding pair, with a clear line of fire from it.
  bool PlaceTarget(DesignUnit& unit) {
    std::uniform_real_distribution<float> u01(0.f, 1.f);
    const float lane = 2.f * kHalf * 1.2f + s_.laneRoom;
    for (int attempt = 0; attempt < 600; ++attempt) {
      const float ang = u01(rng_) * 6.2831853f;
      const glm::vec2 c = Rounded(breedAt_ + glm::vec2(std::cos(ang), std::sin(ang)) *
                                                 Lerp(s_.shotMin + 0.3f, s_.shotMax, u01(rng_)));
      bool ok = Inside(c, kHalf + kWallRoom) && Clear(c, s_.unitGap);
      for (const glm::vec2& p : placed_) {
        const bool own = std::find(breedCells_.begin(), breedCells_.end(), p) != breedCells_.end();
        ok = ok && (own || SegmentDistance(p, breedAt_, c) >= lane);
      }
      for (const auto& [a, b] : lanes_) ok = ok && SegmentDistance(c, a, b) >= lane;
      if (!ok) continue;
      unit.cells = {c};
      placed_.push_back(c);
      lanes_.emplace_back(breedAt_, c);
      return true;
    }
    return false;
  }

 private:
  static glm::vec2 Rounded(glm::vec2 c) { return {std::round(c.x * 100.f) / 100.f, std::round(c.y * 100.f) / 100.f}; }
  bool Inside(glm::vec2 c, float room) const {
    return c.x >= a_.minX + room && c.x <= a_.maxX - room && c.y >= a_.minZ + room && c.y <= a_.maxZ - room;
  }
  bool Clear(glm::vec2 c, float gap) const {
    for (const glm::vec2& p : placed_)
      if (BoxGap(c, p) < gap) return false;
    return true;
  }

  glm::vec2 PickSpot(float room, bool edge) {
    std::uniform_real_distribution<float> u01(0.f, 1.f);
    const float x0 = a_.minX + room, x1 = a_.maxX - room, z0 = a_.minZ + room, z1 = a_.maxZ - room;
    if (edge) {
      // Along one of the four walls.
      const int w = static_cast<int>(u01(rng_) * 4.f) % 4;
      if (w < 2) return {w == 0 ? x0 : x1, Lerp(z0, z1, u01(rng_))};
      return {Lerp(x0, x1, u01(rng_)), w == 2 ? z0 : z1};
    }
    int best = 0, bestCount = 1 << 30;
    const int start = static_cast<int>(u01(rng_) * 6.f) % 6;
    for (int k = 0; k < 6; ++k) {
      const int cell = (start + k) % 6;
      int count = 0;
      for (const glm::vec2& p : placed_)
        count += CellOf(p) == cell ? 1 : 0;
      if (count < bestCount) bestCount = count, best = cell;
    }
    const float cx = a_.minX + (a_.maxX - a_.minX) * (static_cast<float>(best % 2) + u01(rng_)) / 2.f;
    const float cz = a_.minZ + (a_.maxZ - a_.minZ) * (static_cast<float>(best / 2) + u01(rng_)) / 3.f;
    return {std::clamp(cx, x0, x1), std::clamp(cz, z0, z1)};
  }
  int CellOf(glm::vec2 p) const {
    const int cx = std::clamp(static_cast<int>((p.x - a_.minX) / (a_.maxX - a_.minX) * 2.f), 0, 1);
    const int cz = std::clamp(static_cast<int>((p.y - a_.minZ) / (a_.maxZ - a_.minZ) * 3.f), 0, 2);
    return cz * 2 + cx;
  }

  BoardArea a_;
  Style s_;
  std::mt19937_64& rng_;
  std::vector<glm::vec2> placed_;                       // every shape placed so far
  std::vector<std::pair<glm::vec2, glm::vec2>> lanes_;  // shooter to first target of each unit
  glm::vec2 breedAt_{0.f};                              // between the breeding pair
  std::vector<glm::vec2> breedCells_;
};

// A board that cannot be emptied without a birth: two shapes of one group (b) lie close together
// and three lone shapes of another group (a) around them, one more a than there are b. A clear
// takes shapes in twos, and the board holds an odd number of them spread too far apart for one
// shot to clear three; a gentle shot of one b into the other breeds a third b, and then each b
// clears an a. The other moves go to plain pairs, so a breeding board is never a chain board.
bool BreedingBoard(Style s, const BoardArea& area, std::mt19937_64& rng, int variant, Design& d) {
  // The birth and the three clears it makes possible, then a pair when a move is left over and
  // the board is not a first design set aside. A breeding board stays small: a search (and a
  // person) tries the clears before the birth, and on a big board that takes long.
  const int pairs = std::max(0, std::min(variant % 2 == 0 ? 1 : 0, s.units - 4));
  if (s.units < 4) return false;
  const int groups = std::max(2, std::min(s.groups, 2 + pairs));
  std::vector<DesignUnit> plan;
  plan.push_back(DesignUnit{{0, 0}, {}, UnitRole::kBreed});
  for (int i = 0; i < 3; ++i) plan.push_back(DesignUnit{{1}, {}, UnitRole::kTarget});
  for (int i = 0; i < pairs; ++i) plan.push_back(DesignUnit{ChainGroups(2, groups, rng), {}});
  s.unitGap = std::max(s.unitGap, 0.7f);
  Layout layout(area, s, rng);
  bool placed = layout.PlaceBreedingPair(plan[0]);
  for (size_t i = 1; i < 4 && placed; ++i) placed = layout.PlaceTarget(plan[i]);
  for (size_t i = 4; i < plan.size() && placed; ++i) placed = layout.Place(plan[i]);
  if (!placed) return false;
  d.units = plan;
  d.idea = kBreedingIdea;
  return true;
}

DesignUnit Unit(std::vector<int> groups, std::vector<glm::vec2> cells) { return DesignUnit{std::move(groups), std::move(cells)}; }

// The first ten levels each teach one thing, laid out by hand.
bool Lesson(int level, Design& d) {
  using V = glm::vec2;
  switch (level) {
    case 1:
      d.idea = "a single clear: launch one shape into the other";
      d.units = {Unit({0, 1}, {V(0, -2.5f), V(0, 2)})};
      return true;
    case 2:
      d.idea = "two groups: two pairs, two moves";
      d.units = {Unit({0, 1}, {V(-2.5f, -3.5f), V(-2.5f, 1)}), Unit({1, 0}, {V(2.5f, 3.5f), V(2.5f, -1)})};
      return true;
    case 3:
      // Eight shapes and three moves: four pair shots are one too many, so the chain must go.
      d.idea = "a chain: four in a line go down in one move, and without it the moves run out";
      d.units = {Unit({0, 1, 0, 1}, {V(0, 2.5f), V(0, 0), V(0, -1.15f), V(0, -2.3f)}),
                 Unit({0, 1}, {V(-3.5f, 5.f), V(-3.5f, 1.f)}), Unit({1, 0}, {V(3.5f, -5.f), V(3.5f, -1.f)})};
      return true;
    case 4:
      d.idea = "a combo: one move, four shapes, three kinds";
      d.units = {Unit({0, 1, 2, 0}, {V(0, 2.5f), V(0, 0), V(0, -1.15f), V(0, -2.3f)})};
      return true;
    case 5:
      d.idea = "breeding: two of a kind side by side breed if they touch";
      d.units = {Unit({1, 0}, {V(-1.25f, -4), V(-1.25f, 0)}), Unit({1, 0}, {V(1.25f, 4), V(1.25f, 0)})};
      return true;
    case 6:
      d.idea = "the clock: four pairs in the four corners";
      d.units = {Unit({0, 1}, {V(-3.5f, -2), V(-3.5f, -5.5f)}), Unit({1, 0}, {V(3.5f, -2), V(3.5f, -5.5f)}),
                 Unit({0, 1}, {V(-3.5f, 2), V(-3.5f, 5.5f)}), Unit({1, 0}, {V(3.5f, 2), V(3.5f, 5.5f)})};
      return true;
    case 7:
      d.idea = "two chains, two moves";
      d.units = {Unit({0, 1, 0}, {V(-2.5f, 2.5f), V(-2.5f, 0), V(-2.5f, -1.15f)}),
                 Unit({1, 0, 1}, {V(2.5f, 1), V(2.5f, -1.5f), V(2.5f, -2.65f)})};
      return true;
    case 8:
      d.idea = "a third kind: a chain and two pairs";
      d.units = {Unit({2, 0, 1}, {V(0, 2.5f), V(0, 0), V(0, -1.15f)}), Unit({0, 2}, {V(-3, -5.5f), V(1, -5.5f)}),
                 Unit({1, 2}, {V(3, 5.5f), V(-1, 5.5f)})};
      return true;
    case 9:
      d.idea = "near the edge: shapes along the frame";
      d.units = {Unit({0, 1}, {V(-4.3f, -4), V(-4.3f, 0)}), Unit({1, 2}, {V(4.3f, 4), V(4.3f, 0)}),
                 Unit({2, 0}, {V(-2, 6.3f), V(2, 6.3f)})};
      return true;
    case 10:
      d.idea = "a long chain and two pairs in three moves";
      d.units = {Unit({0, 1, 2, 1}, {V(-1, 2.5f), V(-1, 0), V(-1, -1.15f), V(-1, -2.3f)}),
                 Unit({2, 0}, {V(-3.5f, -5), V(1, -5.5f)}), Unit({1, 0}, {V(3.5f, 5.5f), V(3.5f, 1.5f)})};
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string IdeaOfLevel(int level) { return level <= 10 ? "" : kIdeaNames[IdeaFor(level)]; }

std::vector<LevelShape> Design::Shapes() const {
  std::vector<LevelShape> out;
  for (const DesignUnit& u : units)
    for (size_t i = 0; i < u.groups.size(); ++i) out.push_back(LevelShape{u.groups[i], glm::vec3(u.cells[i].x, 0.5f, u.cells[i].y)});
  return out;
}

int Design::ShapeCount() const {
  int n = 0;
  for (const DesignUnit& u : units) n += static_cast<int>(u.groups.size());
  return n;
}

int Design::GroupCount() const {
  std::set<int> g;
  for (const DesignUnit& u : units) g.insert(u.groups.begin(), u.groups.end());
  return static_cast<int>(g.size());
}

bool CountsSolvable(const std::vector<int>& counts) {
  int total = 0, present = 0, crowded = 0, big = 0;
  for (int c : counts) {
    total += c;
    if (c >= 1) ++present;
    if (c >= 2) ++crowded, big = c;
  }
  if (total == 0) return true;  // cleared
  if (present < 2) return false;
  if (crowded != 1) return true;
  const int rest = total - big;
  if (rest > 2) return big <= 2 * rest;
  return big <= 3 * rest;
}

std::string CheckDesign(const Design& d, const BoardArea& area) {
  std::vector<glm::vec2> cells;
  for (const DesignUnit& u : d.units) {
    if (u.groups.size() != u.cells.size()) return "a unit's groups and cells differ in number";
    if (u.role == UnitRole::kTarget) {
      if (u.groups.size() != 1) return "a lone target is one shape";
    } else if (u.role == UnitRole::kBreed) {
      if (u.groups.size() != 2 || u.groups[0] != u.groups[1]) return "a breeding pair is two shapes of one group";
    } else {
      if (u.groups.size() < 2) return "a unit needs a shooter and a target";
      for (size_t i = 1; i < u.groups.size(); ++i)
        if (u.groups[i] == u.groups[i - 1]) return "neighbours on a line of fire share a group";
    }
    cells.insert(cells.end(), u.cells.begin(), u.cells.end());
  }
  for (const glm::vec2& c : cells)
    if (c.x < area.minX + kHalf + 0.1f || c.x > area.maxX - kHalf - 0.1f || c.y < area.minZ + kHalf + 0.1f ||
        c.y > area.maxZ - kHalf - 0.1f)
      return "a shape touches the frame";
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j)
      if (BoxGap(cells[i], cells[j]) < 0.1f) return "two shapes touch";
  std::vector<int> counts(6, 0);
  for (const DesignUnit& u : d.units)
    for (int g : u.groups) counts[static_cast<size_t>(g)] += 1;
  if (!CountsSolvable(counts)) return "the starting board is not solvable";
  return "";
}

Design DesignLevel(int level, const DesignLimits& limits, const BoardArea& area, std::uint64_t seed, int variant) {
  Design d;
  d.level = level;
  std::mt19937_64 rng(seed * 1000003ULL + static_cast<std::uint64_t>(level) * 7919ULL + static_cast<std::uint64_t>(variant) * 104729ULL);
  std::uniform_real_distribution<float> u01(0.f, 1.f);
  if (Lesson(level, d)) {
    // A lesson keeps its layout and its idea; a later variant moves each unit a little, and the
    // shapes of a chain a little closer or further apart, until the game finds it fair.
    if (variant == 0) return d;
    const Design lesson = d;
    for (int round = 0; round < 50; ++round) {
      d = lesson;
      const float gap = (u01(rng) - 0.5f) * 0.12f;
      for (DesignUnit& u : d.units) {
        const glm::vec2 shift((u01(rng) - 0.5f) * 0.8f, (u01(rng) - 0.5f) * 0.8f);
        for (size_t i = 0; i < u.cells.size(); ++i) {
          glm::vec2 c = u.cells[i] + shift;
          if (u.cells.size() > 2 && i >= 2) c += glm::normalize(u.cells[1] - u.cells[0]) * gap * static_cast<float>(i - 1);
          u.cells[i] = glm::vec2(std::round(c.x * 100.f) / 100.f, std::round(c.y * 100.f) / 100.f);
        }
      }
      if (CheckDesign(d, area).empty()) return d;
    }
    return lesson;
  }
  if (IdeaFor(level) == kBreed) {
    for (int round = 0; round < 200; ++round) {
      Style s = StyleFor(level, limits, rng);
      Follow(kBreed, s);
      if (BreedingBoard(s, area, rng, variant, d) && CheckDesign(d, area).empty()) return d;
    }
  }
  const int lessonLevel = std::min(level, 11);
  // Each design the game set aside is followed, every second variant, by a kinder one: a unit
  // fewer than the moves (at most a third of them), so a person who misses has a move to spare,
  // and fewer shapes with more room around them and their lines of fire.
  const int relief = std::min(3, variant / 2);
  for (int round = 0; round < 200; ++round) {
    Style s = StyleFor(std::max(level, lessonLevel), limits, rng);
    // A breeding level whose board would not fit gets plain pairs, named as such.
    const Idea idea = IdeaFor(level) == kBreed ? kPairs : IdeaFor(level);
    if (round < 150) Follow(idea, s);
    if (relief > 0) {
      s.units = std::max(1, s.units - std::min(relief, s.units / 3));
      s.shapesCap = std::max(2 * s.units, s.shapesCap - 2 * relief);
      s.unitGap += 0.15f * static_cast<float>(relief);
      s.laneRoom += 0.08f * static_cast<float>(relief);
    }
    // A design that would not fit is made smaller step by step.
    s.shapesCap = std::max(2, s.shapesCap - round / 10);
    const int units = std::max(1, std::min(s.units, s.shapesCap / 2));
    std::vector<int> sizes(static_cast<size_t>(units), 2);
    int total = 2 * units;
    for (int& n : sizes) {
      if (total < s.shapesCap && u01(rng) < s.chainShare) {
        const int len = u01(rng) < s.chain4Share ? 4 : 3;
        const int add = std::min(len - 2, s.shapesCap - total);
        n += add;
        total += add;
      }
    }
    const int groups = std::min(s.groups, total);
    std::vector<DesignUnit> plan;
    bool planned = false;
    for (int g = 0; g < 60 && !planned; ++g) {
      plan.clear();
      std::set<int> used;
      for (int n : sizes) {
        plan.push_back(DesignUnit{ChainGroups(n, groups, rng), {}});
        used.insert(plan.back().groups.begin(), plan.back().groups.end());
      }
      if (static_cast<int>(used.size()) < groups) continue;
      for (int order = 0; order < 30 && !planned; ++order) {
        std::shuffle(plan.begin(), plan.end(), rng);
        planned = PlanHolds(plan, groups);
      }
    }
    if (!planned) continue;
    // Place the long units first: they need the most room.
    std::vector<size_t> idx(plan.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return plan[a].groups.size() > plan[b].groups.size(); });
    Layout layout(area, s, rng);
    bool placed = true;
    for (size_t i : idx) placed = placed && layout.Place(plan[i]);
    if (!placed) continue;
    d.units = plan;
    const char* const* kIdeas = kIdeaNames;
    const int chains = static_cast<int>(std::count_if(plan.begin(), plan.end(), [](const DesignUnit& u) { return u.groups.size() > 2; }));
    // The idea it was drawn for, when the layout shows it; else what the layout shows.
    const bool shows = idea == kChains ? chains * 2 >= units : idea == kCrowded ? total >= 12 : true;
    d.idea = shows && round < 150 ? kIdeas[idea]
             : chains * 2 >= units ? kIdeas[1] : total >= 14 ? kIdeas[2] : s.edgeShare > 0.3f ? kIdeas[3] : s.laneRoom < 0.25f ? kIdeas[4] : kIdeas[0];
    if (CheckDesign(d, area).empty()) return d;
  }
  // The plainest fallback: one pair across the middle.
  d.units = {Unit({0, 1}, {glm::vec2(0, -2), glm::vec2(0, 2)})};
  d.idea = "a single clear";
  return d;
}

}  // namespace polyx
