// The engine's walks against the literal depth-marked walk on generated
// universes: the same sectors, in the same order, drawn the same way.
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "database/run_options.h"
#include "generated_universe.h"
#include "literal_walks.h"
#include "nav_fixture.h"
#include "navigation/one_way_warps.h"
#include "navigation/search_engine.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace qvtest {
namespace {

using namespace qv;

struct Outcome {
  std::string screen;
  int16_t num_found, search_level, array_index;
  std::vector<int16_t> graph;
  std::vector<int16_t> printed;
  std::vector<std::array<int16_t, 7>> warps;
};

struct EngineCase {
  char command;
  char sub;          // /X kind
  int16_t depth;     // Depth for /X
  char min_percent;  // MinPercent
  const char* port;  // /p pattern
};

class EngineEquivalence : public NavTest {
 protected:
  Outcome Run(bool literal, const EngineCase& c, int16_t start, int16_t max_found,
              int16_t max_level) {
    console.ClearOutput();
    Command = c.command;
    SubCommand = c.sub;
    Depth = c.command == 'X' ? c.depth : 0;
    MinPercent = c.min_percent;
    std::memcpy(InputLine, c.port, 4);
    ClearFlag();
    SearchLevel = 0;
    NumFound = 0;
    MaxFound = max_found;
    MaxLevel = max_level;
    ArrayIndex = 0;
    if (c.command == 'O') InitOneWays();
    if (literal) {
      qvlit::RunSearchPasses(start);
    } else {
      qv::RunSearchPasses(start);
    }
    if (c.command == 'O') UndoOneWays();
    Outcome o{console.output(), NumFound, SearchLevel, ArrayIndex, {}, {}, {}};
    o.graph.assign(GraphArray.begin(), GraphArray.begin() + 6);
    for (int16_t s = 1; s <= NumSectors; ++s) {
      if (Sectors[s].Switch2 & PrintedSw) o.printed.push_back(s);
      std::array<int16_t, 7> w;
      std::copy(std::begin(Sectora[s].WarpTo), std::end(Sectora[s].WarpTo), w.begin());
      o.warps.push_back(w);
    }
    return o;
  }

  void Compare(const qvgen::UniverseSpec& spec, const EngineCase& c, int16_t max_found,
               int16_t max_level) {
    ASSERT_TRUE(qvgen::GenerateUniverse(spec));
    CompareFrom({1, static_cast<int16_t>(spec.sectors / 2), spec.sectors}, spec.seed, c, max_found,
                max_level);
  }

  // On the universe generated last.
  void CompareFrom(std::initializer_list<int16_t> starts, uint32_t seed, const EngineCase& c,
                   int16_t max_found, int16_t max_level) {
    for (int16_t start : starts) {
      Outcome fast = Run(false, c, start, max_found, max_level);
      Outcome lit = Run(true, c, start, max_found, max_level);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " command " << c.command << c.sub
                                      << " depth " << c.depth << " start " << start);
      EXPECT_EQ(fast.num_found, lit.num_found);
      EXPECT_EQ(fast.search_level, lit.search_level);
      EXPECT_EQ(fast.array_index, lit.array_index);
      EXPECT_EQ(fast.graph, lit.graph);
      EXPECT_EQ(fast.printed, lit.printed);
      EXPECT_EQ(fast.warps, lit.warps);
      EXPECT_EQ(fast.screen, lit.screen);
    }
  }
};

// Universes: small and dense, sparse with long corridors, many one-way warps,
// many avoided sectors, many dead ends.
qvgen::UniverseSpec Spec(uint32_t seed) {
  qvgen::UniverseSpec spec;
  spec.seed = seed;
  qvgen::Generator pick(spec);
  spec.sectors = static_cast<int16_t>(pick.Pick(8, 60));
  spec.extra_edges = 0.2 * pick.Pick(0, 8);
  spec.one_way = 0.1 * pick.Pick(0, 6);
  spec.avoided = 0.05 * pick.Pick(0, 4);
  spec.dead_ends = 0.1 * pick.Pick(0, 3);
  spec.unexplored = 0.1 * pick.Pick(0, 5);
  spec.fighters = pick.Pick(0, 12);
  return spec;
}

constexpr EngineCase kSectorTests[] = {
    {'u', 0, 0, '0', "   "}, {'l', 0, 0, '0', "   "}, {'i', 0, 0, '0', "   "},
    {'p', 0, 0, '0', " B "}, {'p', 0, 0, '0', "SSB"}, {'p', 0, 0, '0', "emt"},
};

TEST_F(EngineEquivalence, TestsOfTheSectorAlone) {
  for (uint32_t seed = 1; seed <= 60; ++seed)
    for (const EngineCase& c : kSectorTests) {
      Compare(Spec(seed), c, 5, 24);
      Compare(Spec(seed), c, 40, 24);
    }
}

TEST_F(EngineEquivalence, CrossTradingPairs) {
  for (uint32_t seed = 1; seed <= 60; ++seed)
    for (char min : {'0', '5'}) {
      EngineCase c{'x', 0, 0, min, "   "};
      Compare(Spec(seed), c, 5, 24);
      Compare(Spec(seed), c, 40, 24);
    }
}

TEST_F(EngineEquivalence, SpecializedPairsAtEveryDistance) {
  const char* kinds = "xwWfFtTeEobBsqru";
  for (uint32_t seed = 1; seed <= 30; ++seed)
    for (const char* k = kinds; *k; ++k)
      for (int16_t depth = 1; depth <= 4; ++depth) {
        EngineCase c{'X', *k, depth, seed % 2 ? '0' : '3', "   "};
        Compare(Spec(seed), c, 40, 24);
      }
}

// Few ports in larger universes: most of the walk lies far from every sector
// that could still be reported.
TEST_F(EngineEquivalence, RarePairsInLargerUniverses) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    qvgen::UniverseSpec spec = Spec(seed);
    spec.sectors = static_cast<int16_t>(120 + 15 * seed);
    spec.port = 0.08;
    spec.extra_edges = 0.3 + 0.05 * seed;
    for (const EngineCase& c :
         {EngineCase{'x', 0, 0, '0', "   "}, EngineCase{'X', 't', 1, '0', "   "},
          EngineCase{'X', 'x', 2, '0', "   "}, EngineCase{'X', 'q', 3, '0', "   "}})
      Compare(spec, c, 40, 24);
  }
}

// The benchmark's universe, from the start sectors where each pair search
// was found slowest.
TEST_F(EngineEquivalence, PairsOnTheBenchmarkUniverseFromItsSlowestStarts) {
  ASSERT_TRUE(qvgen::GenerateUniverse(qvgen::GameLikeUniverse(5000, 2002)));
  for (const EngineCase& c : {
           EngineCase{'x', 0, 0, '0', "   "}, EngineCase{'x', 0, 0, '9', "   "},
           EngineCase{'X', 'x', 1, '0', "   "}, EngineCase{'X', 't', 1, '0', "   "},
           EngineCase{'X', 't', 3, '0', "   "},                                       // "2t"
           EngineCase{'X', 'F', 1, '0', "   "}, EngineCase{'X', 'F', 4, '0', "   "},  // "3F"
           EngineCase{'X', 'B', 5, '0', "   "},                                       // "4B"
       })
    CompareFrom({1,   1289, 15,   2325, 4278, 4397, 4299, 3655, 3326, 2573, 2620, 19,   1027,
                 955, 685,  1225, 4699, 1513, 1616, 1208, 1106, 137,  2194, 4999, 3618, 4474,
                 35,  4472, 1353, 3576, 92,   937,  1847, 14,   3030, 53,   1431},
                2002, c, 5, 24);
}

// The warps change between two searches of one universe (a warp dropped from
// every third sector): the second search follows the warps as they are now.
TEST_F(EngineEquivalence, PairsAfterTheWarpsChange) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    qvgen::UniverseSpec spec = Spec(seed);
    spec.extra_edges = 1.2;
    for (const EngineCase& c :
         {EngineCase{'x', 0, 0, '0', "   "}, EngineCase{'X', 'x', 2, '0', "   "}}) {
      Compare(spec, c, 40, 24);
      for (int16_t s = 1; s <= spec.sectors; s = static_cast<int16_t>(s + 3)) {
        int16_t count = WarpCount(s);
        if (count > 1) Sectora[s].WarpTo[count - 1] = 0;
      }
      CompareFrom({1, static_cast<int16_t>(spec.sectors / 2), spec.sectors}, seed, c, 40, 24);
    }
  }
}

// The ports and the avoided sectors change between two searches of one
// universe (ports moved, percentages and fighters changed, sectors avoided):
// the second search tests the pairs as they are now.
TEST_F(EngineEquivalence, PairsAfterThePortsChange) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    qvgen::UniverseSpec spec = Spec(seed);
    spec.port = 0.7;
    spec.extra_edges = 1.0;
    for (const EngineCase& c :
         {EngineCase{'x', 0, 0, '0', "   "}, EngineCase{'x', 0, 0, '5', "   "},
          EngineCase{'X', 't', 1, '0', "   "}, EngineCase{'X', 'F', 3, '3', "   "}}) {
      Compare(spec, c, 40, 24);
      for (int16_t s = 2; s <= spec.sectors; s = static_cast<int16_t>(s + 3)) {
        std::swap(Sectors[s].PortType, Sectors[s - 1].PortType);
        Sectors[s].Percentage[s % 3] = static_cast<char>('0' + s % 10);
        Sectors[s].Fighters = Sectors[s].Fighters == 0 ? 10 : 0;
        if (s % 7 == 0) Sectors[s].Switch ^= AvoidedSw;
      }
      CompareFrom({1, static_cast<int16_t>(spec.sectors / 2), spec.sectors}, seed, c, 40, 24);
    }
  }
}

// Ports whose letters are no class ("BS?", "SxB", as a damaged record may
// hold) beside the ports of every class.
TEST_F(EngineEquivalence, PairsWithPortsOfNoClass) {
  constexpr const char* kOdd[] = {"BS?", "SxB", "BBx", "S  "};
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    qvgen::UniverseSpec spec = Spec(seed);
    spec.port = 0.8;
    for (const EngineCase& c :
         {EngineCase{'x', 0, 0, '0', "   "}, EngineCase{'x', 0, 0, '5', "   "},
          EngineCase{'X', 'u', 1, '0', "   "}, EngineCase{'X', 'x', 2, '0', "   "},
          EngineCase{'X', 'q', 3, '3', "   "}}) {
      ASSERT_TRUE(qvgen::GenerateUniverse(spec));
      for (int16_t s = 3; s <= spec.sectors; s = static_cast<int16_t>(s + 4))
        std::memcpy(Sectors[s].PortType, kOdd[s % 4], 4);
      CompareFrom({1, static_cast<int16_t>(spec.sectors / 2), spec.sectors}, seed, c, 40, 24);
    }
  }
}

TEST_F(EngineEquivalence, OneWayWarps) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    qvgen::UniverseSpec spec = Spec(seed);
    spec.extra_edges = std::min(spec.extra_edges, 0.6);
    Compare(spec, {'O', 0, 0, '0', "   "}, 5, 9);
    Compare(spec, {'O', 0, 0, '0', "   "}, 40, 9);
  }
}

}  // namespace
}  // namespace qvtest
