/*
 * Checks the draw that assigns a board kind to each of six file kinds, and the relabelling that
 * applies such an order. One test scripts the generator and compares exact results; the others use
 * seeded or out-of-range generators and check what must hold anyway: a permutation, variety and an
 * even spread. Relabelling is tried with a fixed order, independent of the draw.
 */
#include <algorithm>
#include <deque>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "levels/level_file.h"

namespace polyx {
namespace {

// Sorting a copy catches a repeated kind, such as {0, 0, 2, 3, 4, 5}, as well as one outside 0 to
// 5.
bool IsPermutation(const KindOrder& order) {
  KindOrder sorted = order;
  std::sort(sorted.begin(), sorted.end());
  return sorted == KindOrder{0, 1, 2, 3, 4, 5};
}

// Callers pass an exclusive upper bound, the distribution takes an inclusive one, hence hi - 1.
// The result refers to rng, which must outlive it.
RandomRange Seeded(std::mt19937& rng) {
  return [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); };
}

// The draw takes each slot's kind out of a shrinking work list, by the drawn position in it.
TEST(KindOrder, FollowsTheWorkListDraw) {
  struct Case {
    std::vector<int> draws;  // what the generator returns, call by call
    KindOrder expected;
  };
  // In the third row, position 2 of 0 1 2 3 4 5 gives 2, position 0 of 0 1 3 4 5 gives 0, position
  // 3 of 1 3 4 5 gives 5.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5}},
      {{5, 4, 3, 2, 1, 0}, {5, 4, 3, 2, 1, 0}},
      {{2, 0, 3, 1, 0, 0}, {2, 0, 5, 3, 1, 4}},
      {{1, 1, 1, 1, 1, 0}, {1, 2, 3, 4, 5, 0}},
  };
  for (const Case& c : cases) {
    std::deque<int> draws(c.draws.begin(), c.draws.end());
    std::vector<std::pair<int, int>> bounds;
    const KindOrder order = DrawKindOrder([&](int lo, int hi) {
      bounds.emplace_back(lo, hi);
      const int drawn = draws.front();
      draws.pop_front();
      return drawn;
    });
    EXPECT_EQ(order, c.expected);
    // The last slot still draws, from a range of one, so each script needs six values.
    EXPECT_EQ(bounds, (std::vector<std::pair<int, int>>{{0, 6}, {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}}));
  }
}

TEST(KindOrder, AlwaysAPermutationEvenFromABadGenerator) {
  for (const int bad : {-7, 6, 100, -1000000}) {
    EXPECT_TRUE(IsPermutation(DrawKindOrder([bad](int, int) { return bad; }))) << bad;
  }
  std::mt19937 rng(99);
  const RandomRange random = Seeded(rng);
  for (int i = 0; i < 500; ++i) EXPECT_TRUE(IsPermutation(DrawKindOrder(random)));
}

TEST(KindOrder, DiffersAcrossSeeds) {
  std::set<KindOrder> orders;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    orders.insert(DrawKindOrder(Seeded(rng)));
  }
  EXPECT_GT(orders.size(), 10u);
}

// Every file kind is shown as every board kind about equally often.
TEST(KindOrder, EvenlySpread) {
  std::mt19937 rng(2024);
  const RandomRange random = Seeded(rng);
  int counts[6][6] = {};
  constexpr int kLoads = 6000;
  for (int i = 0; i < kLoads; ++i) {
    const KindOrder order = DrawKindOrder(random);
    for (int slot = 0; slot < 6; ++slot) ++counts[slot][order[slot]];
  }
  for (int slot = 0; slot < 6; ++slot) {
    for (int kind = 0; kind < 6; ++kind) {
      // An even draw puts about 1000 loads in each cell with a standard deviation near 29, so 200
      // leaves ample room for chance.
      EXPECT_GT(counts[slot][kind], kLoads / 6 - 200) << slot << " " << kind;
      EXPECT_LT(counts[slot][kind], kLoads / 6 + 200) << slot << " " << kind;
    }
  }
}

TEST(KindOrder, RelabellingKeepsTheGroups) {
  std::vector<LevelShape> shapes = {{0, {0, 0, 0}}, {0, {1, 0, 0}}, {3, {2, 0, 0}},
                                    {5, {3, 0, 0}}, {3, {4, 0, 0}}, {1, {5, 0, 0}}};
  const std::vector<LevelShape> before = shapes;
  // This order swaps 3 and 5, so relabelling a shape twice would show: 3 would come back as 3.
  const KindOrder order = {4, 2, 0, 5, 1, 3};
  RelabelKinds(shapes, order);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    EXPECT_EQ(shapes[i].kind, order[before[i].kind]);
    EXPECT_EQ(shapes[i].position, before[i].position);
  }
  EXPECT_EQ(shapes[0].kind, shapes[1].kind);
  EXPECT_EQ(shapes[2].kind, shapes[4].kind);
  EXPECT_NE(shapes[0].kind, shapes[2].kind);
}

}  // namespace
}  // namespace polyx
