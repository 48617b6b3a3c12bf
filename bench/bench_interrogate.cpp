// The full download of a 5000-sector game through the interrogation mode
// (every sector's warp line, a port line for about half of them) against the
// plain receive path reading the same text to its end, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "automation/computer.h"
#include "database/sectors.h"
#include "platform/clock.h"
#include "platform/headless_console.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "support/text_feed.h"

namespace {

using qvbench::TextLine;

constexpr int kSectors = 5000;

// Listing lines as the game lays them out: the sector right-aligned in five
// columns, each warp in six; ports with '-' before what they buy.
const std::string& Listings() {
  static const std::string text = [] {
    std::string warps, ports;
    char buf[64];
    uint32_t r = 12345;
    auto next = [&r](int n) {
      r = r * 1103515245u + 12345u;
      return static_cast<int>((r >> 16) % static_cast<uint32_t>(n));
    };
    for (int s = 1; s <= kSectors; ++s) {
      std::snprintf(buf, sizeof buf, "%5d", s);
      warps += buf;
      for (int w = 0, n = 1 + next(6); w < n; ++w) {
        std::snprintf(buf, sizeof buf, "%6d", 1 + next(kSectors));
        warps += buf;
      }
      warps += "\r\n";
      if (next(2) == 0) continue;
      std::snprintf(buf, sizeof buf, "%5d", s);
      ports += buf;
      for (int k = 0; k < 3; ++k) {
        std::snprintf(buf, sizeof buf, "%s%4d %3d%%", next(2) ? " - " : "   ", next(4000),
                      next(101));
        ports += buf;
      }
      ports += "\r\n";
    }
    return "\r\n: \r\n" + warps + "\r\n: \r\n" + ports + "\r\n: ENDINTERROG\r\n";
  }();
  return text;
}

template <typename Read>
void Passes(benchmark::State& state, Read read) {
  qv::TestClock clock;
  qv::SetClock(&clock);
  qv::HeadlessConsole console;
  for (auto _ : state) {
    state.PauseTiming();
    qv::ResetProgramState();
    qv::NumSectors = kSectors;
    if (!qv::AllocateArrays() || !qv::AllocateScrollBuffer()) std::exit(1);
    qv::InitDatabaseRecords();
    qv::LaneList[1] = 2, qv::LaneList[2] = 3, qv::LaneList[3] = 4;  // nothing asked
    qv::SetConsole(&console);
    qv::Async_OpenLine(qv::Port, std::make_unique<TextLine>(Listings()), 32000);
    state.ResumeTiming();
    read();
    state.PauseTiming();
    qv::Async_Close(qv::Port);
    qv::SetConsole(nullptr);
    state.ResumeTiming();
  }
  qv::SetClock(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Listings().size()));
}

void BM_PlainRead(benchmark::State& state) {
  Passes(state, [] { benchmark::DoNotOptimize(qv::WaitFor("ENDINTERROG")); });
}

void BM_FullDownload(benchmark::State& state) {
  Passes(state, [] {
    qv::Interrogate(1);
    benchmark::DoNotOptimize(qv::Sectora[kSectors].WarpTo[0]);
  });
  // What the last pass stored: every sector's warps, the ports' figures.
  int with_warps = 0, ports = 0;
  for (int16_t n = 1; n <= kSectors; ++n) {
    with_warps += qv::WarpCount(n) > 0;
    ports += qv::Sectors[n].Percentage[0] != ' ';
  }
  state.counters["sectors_with_warps"] = with_warps;
  state.counters["ports"] = ports;
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, then the download's time against the plain read.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto plain = ms_.find("BM_PlainRead"), full = ms_.find("BM_FullDownload");
    if (plain == ms_.end() || full == ms_.end() || plain->second <= 0) return;
    std::printf(
        "\n%d sectors, %.1f KiB of listings: download %.2f ms, plain read %.2f ms, %.2f x\n",
        kSectors, Listings().size() / 1024.0, full->second, plain->second,
        full->second / plain->second);
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=7";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  const bool own = std::any_of(args.begin() + 1, args.end(),
                               [](const char* a) { return std::strstr(a, "repetitions"); });
  if (!own) args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
