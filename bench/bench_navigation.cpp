// Every search command on generated universes, from a table of start sectors,
// each against a plain breadth-first search of the whole warp graph (from
// sector 1, which reaches nearly every sector) in the same run. The table
// gives, per command, the ratio from sector 1, the median and the worst over
// the start sectors, the worst against a single (cold) breadth-first search,
// and the time to draw what the command draws at its worst start (no walk
// giving that screen can do less).
//
//   qv_bench_navigation                 Google Benchmark from sector 1, then the table
//   qv_bench_navigation --table-only    the table alone
//   qv_bench_navigation --scan=STEP     the three slowest starts per command among
//                                       every STEP-th sector (to find hard starts)
//   qv_bench_navigation --repeat=NAME@START[#N]  the command alone, for five seconds or N
//                                       times (for a profiler), and its ratio
//   qv_bench_navigation --sectors=N ... the universe of N sectors for --repeat
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/generated_universe.h"  // tests/navigation
#include "navigation/isolated.h"
#include "navigation/paths.h"
#include "navigation/search_engine.h"
#include "navigation/search_state.h"
#include "navigation/sector_reports.h"
#include "navigation/trading_pairs.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "session/game_state.h"
#include "session/primitives.h"

namespace {

using namespace qv;

// The universes measured, and for each the starts found slowest by --scan
// (added to the seeded starts). A larger universe is one more row.
struct UniverseRow {
  int16_t sectors;
  std::vector<int16_t> hard_starts;
};
const std::vector<UniverseRow> kUniverses = {
    {5000, {1289, 15,   2325, 4278, 4397, 4299, 3655, 3326, 19,   1027, 955,  685, 1225,
            4699, 1513, 1616, 1208, 1106, 137,  2194, 4999, 2585, 3673, 2126, 35,  4472,
            1353, 3576, 92,   937,  1847, 1379, 2835, 14,   3030, 53,   1431}},
    {20000, {17501, 5501,  6501,  501,   19001, 18501, 7001,  2501,  8001,  13001, 1501,
             16001, 11001, 14501, 15501, 11918, 17562, 18769, 19670, 10128, 15718}},
};
constexpr int kSeededStarts = 7;  // besides sector 1 and the hard starts
constexpr int kRounds = 15;       // rounds of the command and the baseline per start
constexpr uint32_t kSeed = 2002;

HeadlessConsole console;
int16_t built_sectors = 0;

void MakeUniverse(int16_t sectors) {
  if (built_sectors == sectors) return;
  qvgen::GenerateUniverse(qvgen::GameLikeUniverse(sectors, kSeed));
  for (int16_t s = 1; s <= NumSectors; ++s) Sectors[s].Counter = 0;
  GraphArray.assign(MaxGraphArray + 1, 0);
  built_sectors = sectors;
}

// Sector 1, the hard starts, then starts drawn from the seed.
std::vector<int16_t> StartSectors(const UniverseRow& u) {
  std::vector<int16_t> starts{1};
  for (int16_t s : u.hard_starts)
    if (std::find(starts.begin(), starts.end(), s) == starts.end()) starts.push_back(s);
  std::mt19937 rng(kSeed);
  std::uniform_int_distribution<int> pick(2, u.sectors);
  for (int added = 0; added < kSeededStarts;) {
    auto s = static_cast<int16_t>(pick(rng));
    if (std::find(starts.begin(), starts.end(), s) != starts.end()) continue;
    starts.push_back(s);
    ++added;
  }
  return starts;
}

// The baseline: breadth-first search of every sector reachable from the start.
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

struct SearchCommand {
  const char* name;
  std::function<void(int16_t)> run;  // from a start sector
};

// Keys for the console in use (the benchmark's, or the one recording).
void PushKeys(const char* keys) {
  static_cast<HeadlessConsole&>(Con()).PushKeys(keys);
}

void Engine(char command, int16_t start) {
  qv::Command = command;
  Depth = 0;
  PreRecursive(start);
}

void Specialized(const char* keys, int16_t start) {
  PushKeys(keys);
  SpecializedPrompt(start);
}

void Ports(const char* keys, int16_t start) {
  PushKeys(keys);
  qv::Command = 'p';
  PortSectors(start);
}

const std::vector<SearchCommand>& Commands() {
  static const std::vector<SearchCommand> commands = {
      {"/u", [](int16_t s) { Engine('u', s); }},
      {"/l", [](int16_t s) { Engine('l', s); }},
      {"/O", [](int16_t s) { Engine('O', s); }},
      {"/x", [](int16_t s) { Engine('x', s); }},
      {"/x min 9", [](int16_t s) { MinPercent = '9', Engine('x', s), MinPercent = '0'; }},
      {"/X x", [](int16_t s) { Specialized("x", s); }},
      {"/X t", [](int16_t s) { Specialized("t", s); }},
      {"/X 2t", [](int16_t s) { Specialized("2t", s); }},
      {"/X F", [](int16_t s) { Specialized("F", s); }},
      {"/X 3F", [](int16_t s) { Specialized("3F", s); }},
      {"/X 4B", [](int16_t s) { Specialized("4B", s); }},
      {"/u then /&", [](int16_t s) { Engine('u', s), Engine('&', s); }},
      {"/p  B", [](int16_t s) { Ports(" B\r", s); }},
      {"/p 999", [](int16_t s) { Ports("999\r", s); }},
      {"/i", [](int16_t s) { qv::Command = 'i', Isolated(s); }},
      {"/I", [](int16_t) { DeeplyIsolated(0); }},
      {"/d",
       [](int16_t s) {
         qv::Command = 'd', DestSector = static_cast<int16_t>(NumSectors - 1);
         PreDestinationRecursive(s);
       }},
      {"/f",
       [](int16_t s) {
         qv::Command = 'f', InputSector = s, DestSector = static_cast<int16_t>(NumSectors / 2);
         PreFighterRecursive();
       }},
      {"/a", [](int16_t s) { AdjacentSectors(s, 0); }},
      {"/w", [](int16_t s) { WarpInfoDisplay(s); }},
      {"/N", [](int16_t) { PushKeys("Pm\r"), SearchNotations(); }},
  };
  return commands;
}

void BM_PlainBfs(benchmark::State& state, int16_t sectors) {
  MakeUniverse(sectors);
  for (auto _ : state) benchmark::DoNotOptimize(PlainBfs(1));
}

void BM_Command(benchmark::State& state, int16_t sectors, const SearchCommand* command) {
  MakeUniverse(sectors);
  CurrSector = 1;
  for (auto _ : state) command->run(1);
  state.counters["found"] = NumFound;
  state.counters["level"] = SearchLevel;
}

double TimeUs(const std::function<void()>& f, int times) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
         times;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The command from start and the breadth-first search of the graph timed in
// alternating rounds, the median round of each kept, so that a busy machine
// slows both: the command's time in BFS times.
// Also against a single breadth-first search right after the command (its
// caches and branch history as a search finds them, not trained by the same
// walk repeated): the second ratio.
struct Ratios {
  double hot, cold;
};
Ratios RatioToBfs(const SearchCommand& c, int16_t start, int rounds) {
  CurrSector = start;
  std::vector<double> bfs, cmd, cold;
  for (int round = 0; round < rounds; ++round) {
    bfs.push_back(TimeUs([] { benchmark::DoNotOptimize(PlainBfs(1)); }, 20));
    cmd.push_back(TimeUs([&] { c.run(start); }, 1));
    cold.push_back(TimeUs([] { benchmark::DoNotOptimize(PlainBfs(1)); }, 1));
  }
  return {Median(cmd) / Median(bfs), Median(cmd) / Median(cold)};
}

// What a command draws, recorded to be drawn again without the search: the
// least work any walk that gives the same screen must do.
class RecordingConsole : public HeadlessConsole {
 public:
  struct Op {
    char kind;  // w: Write, t: WriteText, m: MoveCursor, c: ClrScr, e: ClrEol
    std::string text;
    int col = 0, row = 0;
  };
  std::vector<Op> ops;
  RecordingConsole() { direct_model_ = nullptr; }
  void Write(std::string_view bytes) override {
    ops.push_back({'w', std::string(bytes)});
    HeadlessConsole::Write(bytes);
  }
  void WriteText(std::string_view text) override {
    ops.push_back({'t', std::string(text)});
    HeadlessConsole::WriteText(text);
  }
  void ClrScr() override {
    ops.push_back({'c', {}});
    HeadlessConsole::ClrScr();
  }
  void ClrEol() override {
    ops.push_back({'e', {}});
    HeadlessConsole::ClrEol();
  }

 protected:
  void MoveCursor(int col, int row) override {
    ops.push_back({'m', {}, col, row});
    HeadlessConsole::MoveCursor(col, row);
  }
};

void Draw(const std::vector<RecordingConsole::Op>& ops) {
  for (const RecordingConsole::Op& op : ops) {
    switch (op.kind) {
      case 'w':
        console.Write(op.text);
        break;
      case 't':
        console.WriteText(op.text);
        break;
      case 'm':
        console.GotoXY(op.col, op.row);
        break;
      case 'c':
        console.ClrScr();
        break;
      default:
        console.ClrEol();
        break;
    }
  }
}

// The time to draw what the command draws from start, in BFS times.
double DrawingToBfs(const SearchCommand& c, int16_t start, int rounds) {
  RecordingConsole recorder;
  SetConsole(&recorder);
  CurrSector = start;
  c.run(start);
  SetConsole(&console);
  std::vector<double> bfs, draw;
  for (int round = 0; round < rounds; ++round) {
    bfs.push_back(TimeUs([] { benchmark::DoNotOptimize(PlainBfs(1)); }, 20));
    draw.push_back(TimeUs([&] { Draw(recorder.ops); }, 1));
  }
  return Median(draw) / Median(bfs);
}

void PrintTable(const UniverseRow& u) {
  MakeUniverse(u.sectors);
  std::vector<int16_t> starts = StartSectors(u);
  std::printf("\n%d sectors (%d reached from 1), starts:", u.sectors, PlainBfs(1));
  for (int16_t s : starts) std::printf(" %d", s);
  std::printf("\n%-12s %10s %10s %10s %8s %12s %12s\n", "command", "from 1", "median", "worst",
              "at", "worst cold", "drawing it");
  for (const SearchCommand& c : Commands()) {
    std::vector<double> ratios, cold;
    for (int16_t s : starts) {
      Ratios r = RatioToBfs(c, s, kRounds);
      ratios.push_back(r.hot), cold.push_back(r.cold);
    }
    size_t worst = std::max_element(ratios.begin(), ratios.end()) - ratios.begin();
    std::printf("%-12s %9.1fx %9.1fx %9.1fx %8d %11.1fx %11.1fx%s\n", c.name, ratios[0],
                Median(ratios), ratios[worst], starts[worst],
                *std::max_element(cold.begin(), cold.end()),
                DrawingToBfs(c, starts[worst], kRounds), ratios[worst] > 20 ? "  OVER 20x" : "");
  }
}

// The slowest starts of each command among every step-th sector, one round each.
void Scan(const UniverseRow& u, int step) {
  MakeUniverse(u.sectors);
  std::printf("\n%d sectors, every %d-th start\n", u.sectors, step);
  for (const SearchCommand& c : Commands()) {
    std::vector<std::pair<double, int16_t>> slow;
    for (int s = 1; s <= u.sectors; s += step)
      slow.push_back({RatioToBfs(c, static_cast<int16_t>(s), 1).hot, static_cast<int16_t>(s)});
    std::sort(slow.rbegin(), slow.rend());
    std::printf("%-12s", c.name);
    for (size_t i = 0; i < 3 && i < slow.size(); ++i)
      std::printf(" %6d (%6.1fx)", slow[i].second, slow[i].first);
    std::printf("\n");
  }
}

// Runs one command from one start for about five seconds, or a number of times.
void Repeat(const UniverseRow& u, const std::string& what) {
  MakeUniverse(u.sectors);
  size_t times_at = what.rfind('#');
  int times = times_at == std::string::npos ? 0 : std::atoi(what.c_str() + times_at + 1);
  size_t at = what.rfind('@');
  std::string name = what.substr(0, at);
  auto start = static_cast<int16_t>(at == std::string::npos ? 1 : std::atoi(what.c_str() + at + 1));
  const SearchCommand bfs{"plain BFS", [](int16_t s) { benchmark::DoNotOptimize(PlainBfs(s)); }};
  std::vector<const SearchCommand*> all{&bfs};
  for (const SearchCommand& c : Commands()) all.push_back(&c);
  for (const SearchCommand* command : all) {
    const SearchCommand& c = *command;
    if (name != c.name) continue;
    CurrSector = start;
    int runs = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (times > 0 ? runs < times
                     : std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
      c.run(start), ++runs;
    std::printf("%s from %d: %d runs, found %d at level %d, %.1fx a BFS\n", c.name, start, runs,
                NumFound, SearchLevel, RatioToBfs(c, start, 4 * kRounds).hot);
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetConsole(&console);
  AnsiOn = 1;
  int scan_step = 0;
  bool table_only = false;
  std::string repeat;
  size_t universe = 0;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scan=", 7) == 0) {
      scan_step = std::atoi(argv[i] + 7);
    } else if (std::strncmp(argv[i], "--repeat=", 9) == 0) {
      repeat = argv[i] + 9;
    } else if (std::strncmp(argv[i], "--sectors=", 10) == 0) {
      for (size_t u = 0; u < kUniverses.size(); ++u)
        if (kUniverses[u].sectors == std::atoi(argv[i] + 10)) universe = u;
    } else if (std::strcmp(argv[i], "--table-only") == 0) {
      table_only = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (!repeat.empty()) {
    Repeat(kUniverses[universe], repeat);
  } else if (scan_step > 0) {
    for (const UniverseRow& u : kUniverses) Scan(u, scan_step);
  } else {
    if (!table_only) {
      int n = static_cast<int>(args.size());
      for (const UniverseRow& u : kUniverses) {
        std::string size = std::to_string(u.sectors) + "/";
        benchmark::RegisterBenchmark((size + "plain BFS").c_str(), BM_PlainBfs, u.sectors);
        for (const SearchCommand& c : Commands())
          benchmark::RegisterBenchmark((size + c.name).c_str(), BM_Command, u.sectors, &c);
      }
      benchmark::Initialize(&n, args.data());
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    for (const UniverseRow& u : kUniverses) PrintTable(u);
  }
  SetConsole(nullptr);
  return 0;
}
