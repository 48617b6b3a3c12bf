// The generated universe: its shape and the guarantees the game relies on.
#include "sim/universe.h"

#include <gtest/gtest.h>

#include <deque>

#include "sim/state_file.h"

namespace qv::sim {
namespace {

int Reachable(const Universe& u, bool reverse) {
  std::vector<std::vector<int>> edges(u.size + 1);
  for (int s = 1; s <= u.size; ++s) {
    for (int t : u.at(s).warps) (reverse ? edges[t] : edges[s]).push_back(reverse ? s : t);
  }
  std::vector<bool> seen(u.size + 1);
  std::deque<int> q{1};
  seen[1] = true;
  int n = 1;
  while (!q.empty()) {
    int s = q.front();
    q.pop_front();
    for (int t : edges[s]) {
      if (!seen[t]) {
        seen[t] = true;
        ++n;
        q.push_back(t);
      }
    }
  }
  return n;
}

class UniverseShape : public ::testing::TestWithParam<std::pair<uint64_t, int>> {};

TEST_P(UniverseShape, KeepsTheGamesRules) {
  auto [seed, size] = GetParam();
  Universe u = GenerateUniverse(seed, size);
  ASSERT_EQ(u.size, size);
  ASSERT_EQ(static_cast<int>(u.sectors.size()), size + 1);

  int class0 = 0, class9 = 0, dead_ends = 0, one_way = 0, planets = 0;
  std::array<int, 9> by_class{};
  for (int s = 1; s <= size; ++s) {
    const Sector& sec = u.at(s);
    ASSERT_FALSE(sec.warps.empty()) << s;
    ASSERT_LE(sec.warps.size(), size_t{kMaxWarps}) << s;
    for (size_t i = 0; i < sec.warps.size(); ++i) {
      int t = sec.warps[i];
      ASSERT_TRUE(u.Valid(t)) << s;
      ASSERT_NE(t, s);
      if (i > 0) {
        ASSERT_LT(sec.warps[i - 1], t) << "warps of " << s << " sorted and distinct";
      }
      if (!u.at(t).WarpsTo(s)) ++one_way;
    }
    if (sec.warps.size() == 1) ++dead_ends;
    planets += static_cast<int>(sec.planets.size());
    if (sec.port.port_class == 0) ++class0;
    if (sec.port.port_class == 9) ++class9;
    if (sec.port.trades_goods()) {
      ++by_class[sec.port.port_class];
      for (int k = 0; k < kProducts; ++k) {
        ASSERT_GT(sec.port.capacity[k], 0);
        ASSERT_LE(sec.port.quantity[k], sec.port.capacity[k]);
      }
    }
  }
  EXPECT_EQ(class0, 3);
  EXPECT_EQ(class9, 1);
  EXPECT_EQ(u.at(u.stardock).port.port_class, 9);
  EXPECT_EQ(u.at(u.stardock).port.name, "Stargate Alpha I");
  EXPECT_EQ(u.at(1).port.name, "Sol");
  for (int c = 1; c <= 8; ++c) EXPECT_GT(by_class[c], 0) << "class " << c;
  EXPECT_GT(dead_ends, 0);
  EXPECT_GT(one_way, 0);
  EXPECT_GT(planets, 1);
  // Every sector reaches sector 1 and is reached from it.
  EXPECT_EQ(Reachable(u, false), size);
  EXPECT_EQ(Reachable(u, true), size);
}

INSTANTIATE_TEST_SUITE_P(SeedsAndSizes, UniverseShape,
                         ::testing::Values(std::pair<uint64_t, int>{1, 1000},
                                           std::pair<uint64_t, int>{2, 1000},
                                           std::pair<uint64_t, int>{77, 2500},
                                           std::pair<uint64_t, int>{12345, 5000},
                                           std::pair<uint64_t, int>{2002, 20000}));

TEST(Universe, FedSpaceIsLaidOutAsInTheRealGame) {
  Universe u = GenerateUniverse(5, 1000);
  EXPECT_EQ(u.at(1).warps, (std::vector<int16_t>{2, 3, 4, 5, 6, 7}));
  for (int s = 1; s <= kFedSpaceLast; ++s) {
    EXPECT_EQ(u.RegionName(s), "The Federation");
    EXPECT_EQ(u.at(s).beacon, "FedSpace, FedLaw Enforced");
  }
  ASSERT_EQ(u.at(1).planets.size(), 1u);
  EXPECT_EQ(u.at(1).planets[0].name, "Terra");
}

TEST(Universe, IsDeterministicFromItsSeed) {
  GameState a, b, c;
  a.universe = GenerateUniverse(9, 1500);
  b.universe = GenerateUniverse(9, 1500);
  c.universe = GenerateUniverse(10, 1500);
  auto text = [](GameState& s) {
    s.explored.assign(s.universe.size + 1, 0);
    s.avoided.assign(s.universe.size + 1, 0);
    return SerializeState(s);
  };
  EXPECT_EQ(text(a), text(b));
  EXPECT_NE(text(a), text(c));
}

TEST(Universe, SizeIsKeptWithinTheGamesRange) {
  EXPECT_EQ(GenerateUniverse(1, 10).size, kMinSectors);
  EXPECT_EQ(GenerateUniverse(1, 99999).size, kMaxSectors);
}

}  // namespace
}  // namespace qv::sim
