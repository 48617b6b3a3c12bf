// The explore target and the star-port search on a generated 5000-sector
// universe, each against a plain breadth-first search of the same warp graph
// in the same run; and the turns exploration spends per newly explored
// sector against the best possible.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "database/sectors.h"
#include "navigation/explore_search.h"
#include "navigation/generated_universe.h"  // tests/navigation
#include "navigation/search_state.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace {

using namespace qv;

HeadlessConsole console;
constexpr int16_t kStarts[] = {1, 777, 1500, 2600, 4321};

void MakeUniverse(double unexplored) {
  qvgen::UniverseSpec spec;
  spec.sectors = 5000;
  spec.seed = 2002;
  spec.extra_edges = 0.7;
  spec.one_way = 0.12;
  spec.dead_ends = 0.05;
  spec.avoided = 0.002;
  spec.unexplored = unexplored;
  spec.port = 0.55;
  spec.sorted_warps = true;
  qvgen::GenerateUniverse(spec);
}

// The baseline: breadth-first search of every sector reachable from start.
int PlainBfs(int16_t start) {
  std::vector<char> seen(NumSectors + 1, 0);
  std::vector<int16_t> queue{start};
  seen[start] = 1;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int16_t* warps = Sectora[queue[head]].WarpTo;
    for (int k = 0; k < MaxWarps && warps[k] > 0; ++k)
      if (!seen[warps[k]] && !(Sectors[warps[k]].Switch & AvoidedSw)) {
        seen[warps[k]] = 1;
        queue.push_back(warps[k]);
      }
  }
  return static_cast<int>(queue.size());
}

void ExploreTargets() {
  for (int16_t s : kStarts) ExploreSearch(s);
}
void StarPorts() {
  for (int16_t s : kStarts) PreStarPortRecursive(s);
}
void Bfs() {
  for (int16_t s : kStarts) benchmark::DoNotOptimize(PlainBfs(s));
}

void BM_Explore(benchmark::State& state) {
  for (auto _ : state) ExploreTargets();
}
void BM_StarPort(benchmark::State& state) {
  for (auto _ : state) StarPorts();
}
void BM_Bfs(benchmark::State& state) {
  for (auto _ : state) Bfs();
}

double TimeUs(const std::function<void()>& f, int times) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
         times;
}

// Alternating rounds, the fastest of each kept, so that a busy machine slows both.
void Ratio(const char* name, const std::function<void()>& f) {
  double best = 1e18, best_bfs = 1e18;
  for (int round = 0; round < 30; ++round) {
    best_bfs = std::min(best_bfs, TimeUs(Bfs, 5));
    best = std::min(best, TimeUs(f, 5));
  }
  std::printf("%-22s %12.1f %12.1f %8.2f%s\n", name, best, best_bfs, best / best_bfs,
              best > 20 * best_bfs ? "  OVER 20x" : "");
}

// Exploration as /e does it, on a universe whose database knows the warps of
// its explored sectors only: each leg goes to a target the explore search
// chose, along the shortest known path, learning each sector entered. The
// best possible leg is the breadth-first distance, over the game's own
// warps, to the nearest unexplored sector.
void TurnsPerNewSector() {
  MakeUniverse(0.5);
  std::vector<SECTORA> game(Sectora);  // the game's warps
  for (int16_t s = 1; s <= NumSectors; ++s)
    if (!(Sectors[s].Switch & ExploredSw))
      std::memset(Sectora[s].WarpTo, 0, sizeof Sectora[s].WarpTo);
  int16_t here = 1;
  Sectors[here].Switch |= ExploredSw;
  std::vector<int16_t> hops(NumSectors + 1);
  long moves = 0, best = 0, found = 0;
  std::srand(7);
  for (int leg = 0; leg < 400; ++leg) {
    // The best possible, over the game's warps.
    std::vector<SECTORA> known(Sectora);
    Sectora = game;
    HopCounts(here, hops.data());
    Sectora = known;
    int nearest = -1;
    for (int16_t s = 1; s <= NumSectors; ++s)
      if (hops[s] > 0 && !(Sectors[s].Switch & ExploredSw) && (nearest < 0 || hops[s] < nearest))
        nearest = hops[s];
    if (!ExploreSearch(here) || NumFound == 0 || nearest < 0) break;
    const int16_t target = Found[random(NumFound)];
    int16_t path[kListSectors];
    const int16_t n = KnownPath(here, target, path, kListSectors);
    if (n == 0) break;
    for (int16_t k = 0; k < n; ++k) {
      const int16_t s = path[k];
      if (!(Sectors[s].Switch & ExploredSw)) ++found;
      Sectors[s].Switch |= ExploredSw;
      Sectora[s] = game[s];
    }
    moves += n;
    best += nearest;
    here = target;
  }
  std::printf(
      "\nExploring %d legs: %ld moves for %ld new sectors (%.2f per sector, %.2f turns at "
      "3 a warp); best possible %ld moves (%.2f per sector); ratio %.2f\n",
      400, moves, found, double(moves) / found, 3.0 * moves / found, best, double(best) / found,
      double(moves) / best);
}

}  // namespace

int main(int argc, char** argv) {
  SetConsole(&console);
  MakeUniverse(0.02);
  benchmark::RegisterBenchmark("plain BFS x5", BM_Bfs);
  benchmark::RegisterBenchmark("explore target x5", BM_Explore);
  benchmark::RegisterBenchmark("star-port search x5", BM_StarPort);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-22s %12s %12s %8s\n", "search (5 starts)", "time (us)", "BFS (us)", "x BFS");
  Ratio("explore target", ExploreTargets);
  Ratio("star-port search", StarPorts);
  // The worst cases: nothing to find, so each search walks every sector
  // within twenty hops.
  std::vector<SECTORS> kept(Sectors);
  for (int16_t s = 1; s <= NumSectors; ++s) {
    Sectors[s].Switch |= ExploredSw;
    if (std::strcmp(Sectors[s].PortType, "000") == 0 ||
        std::strcmp(Sectors[s].PortType, "999") == 0)
      std::memcpy(Sectors[s].PortType, "emt", 4);
  }
  Ratio("explore, none left", ExploreTargets);
  Ratio("star port, none", StarPorts);
  Sectors = kept;
  TurnsPerNewSector();
  benchmark::Shutdown();
  SetConsole(nullptr);
  return 0;
}
