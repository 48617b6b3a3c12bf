// The explore and star-port searches and the known path.
#include "navigation/explore_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "generated_universe.h"
#include "nav_fixture.h"

namespace qvtest {
namespace {

using namespace qv;

// Checks three searches over the warp graph: the nearest unexplored sectors, the nearest star port
// and the shortest known path. Most tests lay out a small graph by hand, so every distance can be
// counted from its links; the last one compares the search with separately computed hop counts on
// generated universes. The order is universe, links, sector marks, then the search. Results come
// back in the globals Found, PreFound, NumFound and FinalSector, so each must be checked before
// the next search.
class ExploreSearchTest : public NavTest {
 protected:
  // Sets both signs of a sector never seen, the port type and the cleared flag, just as the
  // universe generator leaves one.
  static void Unexplored(int16_t s) {
    std::memcpy(Sectors[s].PortType, "une", 4);
    Sectors[s].Switch &= static_cast<uint8_t>(~ExploredSw);
  }
  // A set, so the order in which the search reports its targets does not matter.
  static std::set<int16_t> FoundSet() { return {Found, Found + NumFound}; }
};

TEST_F(ExploreSearchTest, OnlyTheNearestLevelIsCandidate) {
  Universe(20);
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {1, 6}, {6, 7}, {2, 8}})
    Link(static_cast<int16_t>(a), static_cast<int16_t>(b));
  const struct {
    std::vector<int16_t> unexplored;
    std::set<int16_t> found;
    // Sectors before the targets, as a set because targets may share one: 3 and 8 are both entered
    // from 2, 7 from 6.
    std::set<int16_t> entered_from;
  } cases[] = {
      {{2, 6, 4}, {2, 6}, {1}},           // neighbours first, never the one two hops further
      {{3, 7, 8, 4}, {3, 7, 8}, {2, 6}},  // two hops, each with the sector before it
      {{4}, {4}, {3}},
      {{}, {}, {}},
      {{1}, {}, {}},  // the start is never a candidate
  };
  for (const auto& c : cases) {
    // Clears the marks of the previous case; the links stay.
    for (int16_t s = 1; s <= 20; ++s) Seen(s, "emt");
    for (int16_t s : c.unexplored) Unexplored(s);
    ASSERT_TRUE(ExploreSearch(1));
    EXPECT_EQ(FoundSet(), c.found);
    EXPECT_EQ(std::set<int16_t>(PreFound, PreFound + NumFound), c.entered_from);
  }
}

TEST_F(ExploreSearchTest, AvoidedSectorsAreNeitherCandidatesNorPassedThrough) {
  Universe(20);
  Link(1, 2);
  Link(2, 3);
  Link(1, 4);
  Link(4, 5);
  Link(5, 6);
  Unexplored(2);
  Unexplored(3);
  Unexplored(6);
  // Sector 2 would win at one hop and 3 lies only behind it, so the answer moves out to 6, three
  // hops away through 4 and 5.
  Sectors[2].Switch |= AvoidedSw;
  ASSERT_TRUE(ExploreSearch(1));
  EXPECT_EQ(FoundSet(), std::set<int16_t>{6});
}

TEST_F(ExploreSearchTest, AtMostFiveAndNothingPastTwentyHops) {
  Universe(40);
  // Seven neighbours tie at one hop, more than the five that are kept.
  for (int16_t s = 2; s <= 8; ++s) {
    Link(1, s);
    Unexplored(s);
  }
  ASSERT_TRUE(ExploreSearch(1));
  EXPECT_EQ(NumFound, 5);
  Universe(40);
  // In this chain sector n is n - 1 hops from 1, so 22 is one hop too far and 21 is exactly at the
  // limit.
  for (int16_t s = 1; s < 25; ++s) Link(s, static_cast<int16_t>(s + 1));
  Unexplored(22);
  ASSERT_TRUE(ExploreSearch(1));
  EXPECT_EQ(NumFound, 0);
  Seen(22, "emt");
  Unexplored(21);
  ASSERT_TRUE(ExploreSearch(1));
  EXPECT_EQ(FoundSet(), std::set<int16_t>{21});
}

TEST_F(ExploreSearchTest, EscStopsTheSearch) {
  Universe(3000);
  // Sector 3000 is only 11 hops from 1, well inside the twenty, so finding nothing is due to the
  // key.
  for (int16_t s = 2; s <= 3000; ++s) Link(static_cast<int16_t>(s / 2), s);  // a binary tree
  Unexplored(3000);
  console.PushKeys("\x1b");
  EXPECT_FALSE(ExploreSearch(1));
  EXPECT_EQ(NumFound, 0);
}

TEST_F(ExploreSearchTest, StarPortSearchFindsTheNearestClassZeroOrNinePort) {
  Universe(30);
  // On a chain the distance is the difference of the numbers: from 10, sector 8 is two hops away
  // and 14 is four.
  for (int16_t s = 1; s < 30; ++s) Link(s, static_cast<int16_t>(s + 1));
  const struct {
    std::vector<std::pair<int16_t, const char*>> ports;
    int16_t start, found;
  } cases[] = {
      {{{14, "000"}, {8, "999"}}, 10, 8},
      {{{14, "000"}, {5, "999"}}, 10, 14},
      {{{10, "000"}}, 10, 0},  // the start itself does not count
      {{{2, "SBB"}, {3, "BBB"}}, 10, 0},
      {{{30, "999"}}, 1, 0},  // 29 hops: past twenty
      {{{21, "999"}}, 1, 21},
  };
  for (const auto& c : cases) {
    for (int16_t s = 1; s <= 30; ++s) Seen(s, "emt");
    for (auto [s, type] : c.ports) Seen(s, type);
    // Keeps the answer of an earlier case from passing for this one.
    FinalSector = 0;
    PreStarPortRecursive(c.start);
    EXPECT_EQ(NumFound > 0 ? FinalSector : 0, c.found) << c.start;
  }
}

TEST_F(ExploreSearchTest, KnownPathIsShortestAndGoesRoundAvoidedSectors) {
  Universe(20);
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {1, 5}, {5, 6}, {6, 7}, {7, 4}})
    Link(static_cast<int16_t>(a), static_cast<int16_t>(b));
  int16_t path[25];
  // The path leaves out the start and ends with the destination, so its length is the number of
  // hops.
  ASSERT_EQ(KnownPath(1, 4, path, 25), 3);
  EXPECT_EQ(std::vector<int16_t>(path, path + 3), (std::vector<int16_t>{2, 3, 4}));
  Sectors[3].Switch |= AvoidedSw;
  ASSERT_EQ(KnownPath(1, 4, path, 25), 4);
  EXPECT_EQ(std::vector<int16_t>(path, path + 4), (std::vector<int16_t>{5, 6, 7, 4}));
  Sectors[4].Switch |= AvoidedSw;  // an avoided destination is still reached
  EXPECT_EQ(KnownPath(1, 4, path, 25), 4);
  // The way round still takes four hops. Zero also answers for an unlinked destination and for the
  // start itself.
  EXPECT_EQ(KnownPath(1, 4, path, 3), 0);  // longer than the room given
  EXPECT_EQ(KnownPath(1, 9, path, 25), 0);
  EXPECT_EQ(KnownPath(1, 1, path, 25), 0);
}

// On generated universes the chosen targets lie exactly at the breadth-first
// distance of the nearest unexplored sector, each entered from a sector one
// hop nearer.
TEST_F(ExploreSearchTest, TargetsLieAtTheNearestUnexploredDistance) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    qvgen::UniverseSpec spec;
    spec.sectors = 800;
    spec.seed = seed;
    spec.unexplored = 0.05;
    qvgen::Generator gen(spec);
    ASSERT_TRUE(gen.Build());
    std::vector<int16_t> hops(NumSectors + 1);
    for (int16_t start = 1; start <= NumSectors; start += 37) {
      SCOPED_TRACE(std::to_string(seed) + "/" + std::to_string(start));
      HopCounts(start, hops.data());
      int16_t best = -1;
      // Smallest hop count of an unexplored sector within the search's range; -1 remains if there
      // is none.
      for (int16_t s = 1; s <= NumSectors; ++s)
        if (s != start && hops[s] > 0 && hops[s] <= kExploreLevels &&
            !(Sectors[s].Switch & ExploredSw) && (best < 0 || hops[s] < best))
          best = hops[s];
      ASSERT_TRUE(ExploreSearch(start));
      if (best < 0) {
        EXPECT_EQ(NumFound, 0);
        continue;
      }
      ASSERT_GT(NumFound, 0);
      for (int i = 0; i < NumFound; ++i) {
        EXPECT_EQ(hops[Found[i]], best);
        EXPECT_FALSE(Sectors[Found[i]].Switch & ExploredSw);
        // With targets one hop away, this requires the start itself as the sector before them.
        EXPECT_EQ(hops[PreFound[i]], best - 1);
      }
    }
  }
}

}  // namespace
}  // namespace qvtest
