// Throughput of the serial path (the UART model, its interrupt handler, the
// receive ring and the whole receive path behind it) against the tcp line,
// on the same 10 MB of game text in the same run. The serial line runs on a
// pseudo-terminal, the tcp line on a loopback connection; a writer thread
// plays the BBS in both. The model alone, on a wire in memory, is measured
// against the same text handed over by a line in memory.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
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
#include "database/config.h"
#include "database/sectors.h"
#include "line/line.h"
#include "line/serial_line.h"
#include "machine/port_io.h"
#include "platform/clock.h"
#include "platform/headless_console.h"
#include "platform/wait.h"
#include "serial/async.h"
#include "session/game_state.h"
#include "session/primitives.h"
#include "session/scrollback.h"
#include "support/interleaved_run.h"
#include "support/text_feed.h"

namespace {

using qvbench::GameText;
using qvbench::kMiB;
using qvbench::kTextBytes;
using qvbench::TextLine;
constexpr char kDataFile[] = "./BENCH.QVN";

void FreshSession() {
  qv::ResetProgramState();
  qv::ResetMachine();
  qv::NumSectors = 1000;
  if (!qv::AllocateArrays() || !qv::AllocateScrollBuffer()) std::exit(1);
  qv::InitDatabaseRecords();
  qv::ICmdSent = 1;
  std::snprintf(qv::PathName, sizeof qv::PathName, "%s", kDataFile);
  std::filesystem::remove(kDataFile);
}

// A wire that counts what it delivers, in front of another.
class CountingWire : public qv::SerialWire {
 public:
  CountingWire(std::unique_ptr<qv::SerialWire> inner, std::atomic<size_t>* count)
      : inner_(std::move(inner)), count_(count) {}
  int Fd() const override { return inner_->Fd(); }
  long Receive(uint8_t* bytes, size_t size) override {
    long n = inner_->Receive(bytes, size);
    errors_ = inner_->errors();
    if (n > 0) *count_ += static_cast<size_t>(n);
    return n;
  }
  bool Transmit(uint8_t byte) override { return inner_->Transmit(byte); }
  void AwaitTransmit(int ms) override { inner_->AwaitTransmit(ms); }
  qv::LineFormat Format() const override { return inner_->Format(); }
  bool SetFormat(const qv::LineFormat& f) override { return inner_->SetFormat(f); }
  void SetModemControl(bool dtr, bool rts) override { inner_->SetModemControl(dtr, rts); }
  uint8_t ModemStatus() override { return inner_->ModemStatus(); }

 private:
  std::unique_ptr<qv::SerialWire> inner_;
  std::atomic<size_t>* count_;
};

// The text handed out as fast as it is taken, then the wire is gone.
class TextWire : public qv::SerialWire {
 public:
  explicit TextWire(const std::string& text) : text_(text) {}
  int Fd() const override { return -1; }
  long Receive(uint8_t* bytes, size_t size) override {
    if (at_ >= text_.size()) return -1;
    const size_t n = std::min(size, text_.size() - at_);
    std::memcpy(bytes, text_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  bool Transmit(uint8_t) override { return true; }
  void AwaitTransmit(int) override {}
  qv::LineFormat Format() const override { return {115200, 8, 'N', 1}; }
  bool SetFormat(const qv::LineFormat&) override { return true; }
  void SetModemControl(bool, bool) override {}
  uint8_t ModemStatus() override { return 0xB0; }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// The main loop until done() (or the line closes), waiting in poll() when
// it has nothing to do.
template <typename Done>
void RunMainLoop(Done done) {
  while (!done()) {
    if (qv::RunUntilIdle()) return;
    if (!done()) qv::WaitForInput(-1);
  }
}

// Passes of the text, one session each: open(text) opens Port, run() runs
// the loop; the clock is a test clock so that the triggers' pauses cost
// nothing.
template <typename Open, typename Run>
void Passes(benchmark::State& state, Open open, Run run) {
  qv::HeadlessConsole console;
  qv::TestClock clock;
  qv::SetClock(&clock);
  for (auto _ : state) {
    state.PauseTiming();
    FreshSession();
    qv::SetConsole(&console);
    auto cleanup = open();
    state.ResumeTiming();
    run();
    state.PauseTiming();
    cleanup();
    qv::Async_ReleaseLine(qv::Port);
    qv::ResetMachine();
    qv::SetConsole(nullptr);
    state.ResumeTiming();
  }
  qv::SetClock(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GameText().size()));
}

void BM_TcpLine(benchmark::State& state) {
  int listener = -1;
  std::thread bbs;
  Passes(
      state,
      [&] {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        bbs = std::thread([listener] {
          int fd = accept(listener, nullptr, nullptr);
          const std::string& text = GameText();
          for (size_t at = 0; fd >= 0 && at < text.size();) {
            ssize_t n = write(fd, text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
          }
          if (fd >= 0) close(fd);
        });
        std::string error;
        auto line =
            qv::OpenLine("tcp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), 0, &error);
        if (!line) std::exit(1);
        qv::Async_OpenLine(qv::Port, std::move(line), 32000);
        return [&] {
          bbs.join();
          close(listener);
        };
      },
      [] { RunMainLoop([] { return false; }); });
}

void BM_SerialLine(benchmark::State& state) {
  int modem = -1;
  std::thread bbs, drain;
  std::atomic<size_t> arrived{0};
  Passes(
      state,
      [&] {
        modem = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(modem);
        unlockpt(modem);
        const std::string device = ptsname(modem);
        std::string error;
        auto wire = qv::OpenSerialDevice(device, "serial:" + device, &error);
        if (!wire) std::exit(1);
        arrived = 0;
        qv::InstallUart(0x3F8, 4, qv::UartKind::k16550,
                        std::make_unique<CountingWire>(std::move(wire), &arrived));
        qv::Port = 0;
        if (qv::Async_Open(0, 11, 'N', 8, 1, 32000, 0) != 1) std::exit(1);
        // A pty drops what its reader has not read when its master closes:
        // the modem hangs up once every byte has reached the UART.
        bbs = std::thread([modem, &arrived] {
          const std::string& text = GameText();
          for (size_t at = 0; at < text.size();) {
            ssize_t n = write(modem, text.data() + at, std::min<size_t>(65536, text.size() - at));
            if (n <= 0) break;
            at += static_cast<size_t>(n);
          }
          while (arrived < kTextBytes) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          close(modem);
        });
        // What Quorvane answers is read and dropped, as a modem would take it.
        drain = std::thread([modem, &arrived] {
          char sink[4096];
          while (arrived < kTextBytes) {
            pollfd p{modem, POLLIN, 0};
            if (poll(&p, 1, 1) > 0 && read(modem, sink, sizeof sink) <= 0) return;
          }
        });
        return [&] {
          drain.join();
          bbs.join();
        };
      },
      [] { RunMainLoop([] { return false; }); });
}

// The serial path on a kernel descriptor with a socket's room: a socket pair
// behind the serial device, so the figure is the model's, the ring's and the
// receive path's, not a pty's small buffer.
void BM_SerialPathOnASocket(benchmark::State& state) {
  std::thread bbs;
  Passes(
      state,
      [&] {
        int p[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, p) != 0) std::exit(1);
        fcntl(p[0], F_SETFL, O_NONBLOCK);
        auto wire = std::make_unique<qv::SerialDevice>(p[0], termios{}, "socket");
        wire->set_marks(false);
        qv::InstallUart(0x3F8, 4, qv::UartKind::k16550, std::move(wire));
        qv::Port = 0;
        if (qv::Async_Open(0, 11, 'N', 8, 1, 32000, 0) != 1) std::exit(1);
        bbs = std::thread([out = p[1]] {
          const std::string& text = GameText();
          for (size_t at = 0; at < text.size();) {
            ssize_t n = write(out, text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
          }
          close(out);
        });
        return [&] { bbs.join(); };
      },
      [] { RunMainLoop([] { return false; }); });
}

void BM_TextLineInMemory(benchmark::State& state) {
  Passes(
      state,
      [] {
        qv::Async_OpenLine(qv::Port, std::make_unique<TextLine>(GameText()), 32000);
        return [] {};
      },
      [] { RunMainLoop([] { return false; }); });
}

void BM_UartModelInMemory(benchmark::State& state) {
  Passes(
      state,
      [] {
        qv::InstallUart(0x3F8, 4, qv::UartKind::k16550, std::make_unique<TextWire>(GameText()));
        qv::Port = 0;
        if (qv::Async_Open(0, 11, 'N', 8, 1, 32000, 0) != 1) std::exit(1);
        return [] {};
      },
      [] { RunMainLoop([] { return false; }); });
}

BENCHMARK(BM_TcpLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerialLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerialPathOnASocket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextLineInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UartModelInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, then each line's throughput against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      const std::string& name = run.run_name.function_name;
      if (median || !medians_.count(name)) rate_[name] = it->second.value;
      if (median) medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // False when the serial path is slower than half the tcp line.
  bool PrintTable() const {
    std::printf("\n%.1f MiB of game text, wall-clock time, median of the repetitions\n",
                GameText().size() / kMiB);
    std::printf("%-46s %10s %12s\n", "", "MiB/s", "x baseline");
    const struct {
      const char* name;
      const char* base;
      const char* label;
    } rows[] = {
        {"BM_TcpLine", "BM_TcpLine", "tcp line, loopback (baseline)"},
        {"BM_SerialPathOnASocket", "BM_TcpLine", "serial path: UART model, driver, on a socket"},
        {"BM_SerialLine", "BM_TcpLine", "serial line on a pty (the pty's own cost in)"},
        {"BM_TextLineInMemory", "BM_TextLineInMemory", "line in memory (baseline)"},
        {"BM_UartModelInMemory", "BM_TextLineInMemory", "UART model and driver, wire in memory"},
    };
    bool ok = true;
    for (const auto& row : rows) {
      auto it = rate_.find(row.name), base = rate_.find(row.base);
      if (it == rate_.end() || base == rate_.end() || base->second <= 0) continue;
      const double ratio = it->second / base->second;
      std::printf("%-46s %10.1f %12.2f\n", row.label, it->second / kMiB, ratio);
      if (std::string(row.name) == "BM_SerialPathOnASocket" && ratio < 0.5) ok = false;
    }
    if (!ok) std::printf("\nthe serial path is more than twice as slow as the tcp line\n");
    return ok;
  }

 private:
  std::map<std::string, double> rate_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeInterleaved(argc, argv, 5)) return 1;
  GameText();
  const std::filesystem::path here = std::filesystem::current_path();
  char dir[] = "/tmp/qv_bench_serial_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool ok = reporter.PrintTable();
  benchmark::Shutdown();
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 2;
}
