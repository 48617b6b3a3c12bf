// The ether-probe path search (modes 2, 6 and 7) on generated universes of
// 1000 and 5000 sectors, against a plain breadth-first search of the same
// warp graph to the same depth, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "automation/probe_launch.h"
#include "database/sectors.h"
#include "navigation/generated_universe.h"  // tests/navigation

namespace {

using namespace qv;

constexpr int16_t kStart = 1;
constexpr int kDepth = 24;

void MakeUniverse(int16_t sectors) {
  qvgen::UniverseSpec spec;
  spec.sectors = sectors;
  spec.seed = 2002;
  spec.extra_edges = 0.7;
  spec.one_way = 0.12;
  spec.dead_ends = 0.05;
  spec.avoided = 0.002;
  spec.unexplored = 0.6;
  spec.sorted_warps = true;
  qvgen::GenerateUniverse(spec);
}

// One search as /E runs it: the marks cleared, then the depth-first search.
void ProbeSearch() {
  for (int16_t s = 1; s <= NumSectors; ++s) Sectors[s].Flag = Sectors[s].Counter = 0;
  ProbeRecursive(kStart, 0, 0, 6);
}

// The baseline: every sector within 24 warps, breadth first.
int PlainBfs() {
  std::vector<int8_t> depth(NumSectors + 1, -1);
  std::vector<int16_t> queue{kStart};
  depth[kStart] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int16_t s = queue[head];
    if (depth[s] + 1 >= kDepth) continue;
    for (int16_t w : Sectora[s].WarpTo)
      if (w > 0 && depth[w] < 0 && !(Sectors[w].Switch & AvoidedSw)) {
        depth[w] = static_cast<int8_t>(depth[s] + 1);
        queue.push_back(w);
      }
  }
  return static_cast<int>(queue.size());
}

void BM_ProbeSearch(benchmark::State& state) {
  MakeUniverse(static_cast<int16_t>(state.range(0)));
  for (auto _ : state) ProbeSearch();
}
void BM_PlainBfs(benchmark::State& state) {
  MakeUniverse(static_cast<int16_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PlainBfs());
}
BENCHMARK(BM_ProbeSearch)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBfs)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The ratio, the two timed in alternating rounds and the fastest of each kept.
  auto time_us = [](const std::function<void()>& f, int times) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
               .count() /
           times;
  };
  std::printf("\n%-8s %14s %12s %10s\n", "sectors", "search (us)", "BFS (us)", "x BFS");
  for (int16_t sectors : {1000, 5000}) {
    MakeUniverse(sectors);
    double best = 1e18, best_bfs = 1e18;
    for (int round = 0; round < 10; ++round) {
      best_bfs = std::min(best_bfs, time_us([] { benchmark::DoNotOptimize(PlainBfs()); }, 20));
      best = std::min(best, time_us(ProbeSearch, 1));
    }
    std::printf("%-8d %14.1f %12.1f %10.1f\n", sectors, best, best_bfs, best / best_bfs);
  }
  benchmark::Shutdown();
  return 0;
}
