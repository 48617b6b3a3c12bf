// Throughput of the whole receive path (ring, screen model, scroll-back store,
// trigger scan, recognisers, the automatic save) against the bare screen
// model, on the same game text: the real game's screens repeated to about
// 10 MB. The full path runs on the headless console and on the terminal
// console drawing on a pseudo-terminal, whose other side is drained as a
// terminal would read it. The terminal's drawing happens when the line goes
// quiet and is measured on its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "app/shared_console.h"
#include "database/config.h"
#include "database/run_options.h"
#include "database/sectors.h"
#include "platform/clock.h"
#include "platform/headless_console.h"
#include "platform/screen_model.h"
#include "platform/terminal_console.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "session/triggers.h"
#include "support/interleaved_run.h"
#include "support/text_feed.h"

namespace {

using qvbench::GameText;
using qvbench::kMiB;
using qvbench::TextLine;

// The data file: a real one in the benchmark's scratch directory (the working
// directory while it runs), so that an automatic save the text brings about
// is made in full and counted.
constexpr char kDataFile[] = "./BENCH.QVN";

// A new session whose data file is kDataFile: every sector of the text is new
// to each pass.
void FreshSession() {
  qv::ResetProgramState();
  qv::NumSectors = 1000;
  if (!qv::AllocateArrays() || !qv::AllocateScrollBuffer()) std::exit(1);
  qv::InitDatabaseRecords();
  qv::ICmdSent = 1;  // a game under way: the opening dialogue has been held
  std::snprintf(qv::PathName, sizeof qv::PathName, "%s", kDataFile);
}

void BM_BareScreenModel(benchmark::State& state) {
  const std::string& text = GameText();
  for (auto _ : state) {
    qv::ScreenModel model;
    model.Write(text);
    benchmark::DoNotOptimize(model.CursorCol());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Passes of the game text through the main loop on console; the saves the
// passes made are counted from the data file each leaves behind.
// With a terminal console, the passes' time without the console's drawing
// is reported too: the test clock makes the pauses before which the screen
// is drawn free, which in a session last 100 ms and more each.
void RunPasses(benchmark::State& state, qv::Console& console,
               const qv::TerminalConsole* terminal = nullptr) {
  const std::string& text = GameText();
  qv::TestClock clock;  // pauses of answers the triggers send cost no time
  qv::SetClock(&clock);
  int saves = 0;
  int64_t passes_ns = 0, drawing_ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshSession();
    std::filesystem::remove(kDataFile);
    qv::SetConsole(&console);
    qv::Async_OpenLine(qv::Port, std::make_unique<TextLine>(text), 32000);
    const int64_t drawn_before = terminal ? terminal->DrawingNs() : 0;
    const auto began = std::chrono::steady_clock::now();
    state.ResumeTiming();
    while (!qv::RunUntilIdle()) {
    }
    state.PauseTiming();
    passes_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now() - began)
                     .count();
    if (terminal) drawing_ns += terminal->DrawingNs() - drawn_before;
    saves += std::filesystem::exists(kDataFile);
    qv::Async_Close(qv::Port);
    qv::SetConsole(nullptr);
    state.ResumeTiming();
  }
  qv::SetClock(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["saves/pass"] = static_cast<double>(saves) / state.iterations();
  if (terminal && passes_ns > drawing_ns) {
    state.counters["drawing_ms/pass"] = drawing_ns / 1e6 / state.iterations();
    state.counters["bytes_per_second_drawing_apart"] =
        static_cast<double>(state.iterations() * text.size()) / ((passes_ns - drawing_ns) / 1e9);
  }
}

void BM_FullReceivePath(benchmark::State& state) {
  qv::HeadlessConsole console;
  RunPasses(state, console);
}

// Clients of the shared session port, each read by a thread of its own as
// fast as the system hands the bytes over.
class PortClients {
 public:
  PortClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port));
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::exit(1);
      fds_.push_back(fd);
      threads_.emplace_back([this, fd] { Drain(fd); });
    }
  }
  ~PortClients() {
    stop_ = true;
    for (auto& t : threads_) t.join();
    for (int fd : fds_) close(fd);
  }
  long received() const { return received_; }

 private:
  void Drain(int fd) {
    char buf[65536];
    pollfd p{fd, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      received_ += n;
    }
  }

  std::vector<int> fds_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<long> received_{0};
};

// The headless receive path with the session shared: every run of the
// line's bytes also goes to two clients of the port.
void BM_FullReceivePathShared(benchmark::State& state) {
  qv::HeadlessConsole console;
  qv::SetConsole(&console);
  std::string error;
  if (!qv::ShareSession("127.0.0.1:0", "", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    PortClients clients(qv::SharedSessionPort()->BoundPort(), 2);
    while (qv::SharedSessionPort()->JoinedCount() < 2) qv::SharedSessionPort()->Service();
    RunPasses(state, *qv::SharedSession());
    state.counters["clients_kept"] = static_cast<double>(qv::SharedSessionPort()->JoinedCount());
  }
  qv::EndSharedSession();
  qv::SetConsole(nullptr);
}

// A pseudo-terminal with the terminal console on its slave side and a thread
// reading everything from the master side, as the player's terminal would.
class PtyTerminal {
 public:
  PtyTerminal() {
    winsize ws{};
    ws.ws_row = qv::kScreenRows;
    ws.ws_col = qv::kScreenCols;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    drain_ = std::thread([this] { Drain(); });
    in_ = fdopen(slave_, "r");
    out_ = fdopen(dup(slave_), "w");
    qv::TerminalOptions o;
    o.term = "xterm-256color";
    o.in = in_;
    o.out = out_;
    o.handle_signals = false;
    console_ = qv::TerminalConsole::Open(o);
  }
  ~PtyTerminal() {
    console_.reset();
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
    stop_ = true;
    if (drain_.joinable()) drain_.join();
    if (master_ >= 0) close(master_);
  }
  qv::TerminalConsole* console() { return console_.get(); }
  long drawn() const { return drawn_; }

 private:
  void Drain() {
    char buf[65536];
    pollfd p{master_, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      drawn_ += n;
    }
  }

  int master_ = -1, slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::unique_ptr<qv::TerminalConsole> console_;
  std::thread drain_;
  std::atomic<bool> stop_{false};
  std::atomic<long> drawn_{0};
};

PtyTerminal& Terminal() {
  static PtyTerminal terminal;
  if (!terminal.console()) {
    std::fprintf(stderr, "no terminal console on a pseudo-terminal\n");
    std::exit(1);
  }
  return terminal;
}

void BM_FullReceivePathTerminal(benchmark::State& state) {
  RunPasses(state, *Terminal().console(), Terminal().console());
}

// The drawing: one screen of the game text received, then drawn on the
// terminal, as when the line goes quiet.
void BM_TerminalDrawsAScreen(benchmark::State& state) {
  qv::TerminalConsole& console = *Terminal().console();
  const std::string& text = GameText();
  const size_t screen = 2000;  // about a screenful of the game's text
  size_t at = 0;
  long drawn = Terminal().drawn();
  for (auto _ : state) {
    state.PauseTiming();
    if (at + screen > text.size()) at = 0;
    console.Write(std::string_view(text).substr(at, screen));
    at += screen;
    state.ResumeTiming();
    console.Flush();
  }
  state.counters["bytes_drawn/screen"] =
      static_cast<double>(Terminal().drawn() - drawn) / state.iterations();
}

BENCHMARK(BM_BareScreenModel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullReceivePath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullReceivePathShared)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullReceivePathTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerminalDrawsAScreen)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The console report, plus each benchmark's throughput for the table: the
// median of its repetitions, or its one run.
class RatioReporter : public benchmark::ConsoleReporter {
  static constexpr const char* kApart = "/drawing-apart";

 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = run.run_name.function_name;
      const bool take = median || !medians_.count(name);
      if (median) medians_.insert(name);
      if (!take) continue;
      for (const char* counter : {"bytes_per_second", "bytes_per_second_drawing_apart"}) {
        auto it = run.counters.find(counter);
        if (it == run.counters.end()) continue;
        const bool apart = std::strcmp(counter, "bytes_per_second") != 0;
        rate_[apart ? name + kApart : name] = it->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintTable() const {
    auto bare = rate_.find("BM_BareScreenModel");
    if (bare == rate_.end() || bare->second <= 0) return;
    std::printf("\n%.1f MiB of game text, wall-clock time, median of the repetitions\n",
                GameText().size() / kMiB);
    std::printf("%-44s %10s %8s\n", "", "MiB/s", "x bare");
    const struct {
      std::string name;
      const char* label;
    } rows[] = {
        {"BM_BareScreenModel", "bare screen model"},
        {"BM_FullReceivePath", "full receive path, headless console"},
        {"BM_FullReceivePathShared", "  the same, shared with two port clients"},
        {"BM_FullReceivePathTerminal", "full receive path, terminal console on a pty"},
        {"BM_FullReceivePathTerminal" + std::string(kApart), "  the same, its drawing apart"},
    };
    for (const auto& row : rows) {
      auto it = rate_.find(row.name);
      if (it == rate_.end()) continue;
      std::printf("%-44s %10.1f %8.2f\n", row.label, it->second / kMiB, it->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> rate_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeInterleaved(argc, argv, 7)) return 1;
  GameText();
  const std::filesystem::path here = std::filesystem::current_path();
  char dir[] = "/tmp/qv_bench_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
  return 0;
}
