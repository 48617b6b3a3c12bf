// The map over the densest region of a 5000-sector universe: the layout alone
// (the baseline), the layout with the whole picture drawn, and the redraw that
// a click on a sector makes (layout, picture, frame handed to the display),
// timed in CPU seconds; a re-centre must take less than 1/30 s.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "database/sectors.h"
#include "graphics/display.h"
#include "map/map_layout.h"
#include "map/map_picture.h"
#include "map/map_view.h"
#include "navigation/generated_universe.h"

namespace {

using namespace qv;

constexpr int16_t kSectors = 5000;
constexpr int16_t kLevels = 5;
int16_t densest = 1;

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void Layout() {
  BuildMap();
  InitMidCords();
  InitCords();
  InitSlopes();
}

void LayoutAndDraw() {
  Layout();
  DrawMap();
}

int Placed() {
  int n = 0;
  for (const GRID& g : Grid) n += g.Sector > 0;
  return n;
}

// The centre whose map holds the most sectors.
int16_t Densest() {
  int best = -1;
  int16_t centre = 1;
  for (int16_t s = 1; s <= kSectors; ++s) {
    InSector = s;
    BuildMap();
    if (Placed() > best) best = Placed(), centre = s;
  }
  return centre;
}

// A display whose every event is a click on a sector beside the centre, so
// that each one re-centres the map; then it closes.
class Clicker : public gfx::Display {
 public:
  // Frames go to window when there is one, else they are only copied.
  Clicker(int clicks, gfx::Display* window) : left_(clicks), window_(window) {}
  void Present(const gfx::Frame& frame) override {
    if (window_)
      window_->Present(frame);
    else
      last_ = frame;
    ++presented;
  }
  gfx::DisplayEvent NextEvent() override {
    if (left_-- <= 0) return {gfx::DisplayEvent::Kind::kClosed, 0, 0, 0, 0};
    for (int16_t p : {81, 82, 92, 94, 103, 104, 70, 116})
      if (Grid[p].Sector > 0 && Grid[p].Sector != InSector)
        return {gfx::DisplayEvent::Kind::kRelease, 0, 0, Grid[p].XCord, Grid[p].YCord};
    return {gfx::DisplayEvent::Kind::kKey, 'S', 0, 0, 0};
  }
  int presented = 0;

 private:
  int left_;
  gfx::Display* window_;
  gfx::Frame last_;
};

// Re-centres `clicks` times through the map's own loop; CPU seconds per redraw.
double Recentres(int clicks, gfx::Display* window = nullptr) {
  auto clicker = std::make_shared<Clicker>(clicks, window);
  struct Borrowed : gfx::Display {
    std::shared_ptr<Clicker> c;
    void Present(const gfx::Frame& f) override { c->Present(f); }
    gfx::DisplayEvent NextEvent() override { return c->NextEvent(); }
  };
  SetMapDisplayOpener([clicker](std::string*) {
    auto b = std::make_unique<Borrowed>();
    b->c = clicker;
    return std::unique_ptr<gfx::Display>(std::move(b));
  });
  NumLevels = kLevels;
  double t0 = CpuSeconds();
  TWGraph(densest, 0);
  double spent = CpuSeconds() - t0;
  return spent / std::max(clicker->presented, 1);
}

void BM_Layout(benchmark::State& state) {
  for (auto _ : state) Layout();
  state.counters["sectors"] = Placed();
}

void BM_LayoutAndDraw(benchmark::State& state) {
  for (auto _ : state) LayoutAndDraw();
  state.counters["sectors"] = Placed();
}

void BM_Recentre(benchmark::State& state) {
  double per = 0;
  for (auto _ : state) per = Recentres(20);
  state.counters["fps"] = 1.0 / per;
}

// Best of rounds, CPU seconds per call.
double Best(const std::function<void()>& f, int times, int rounds = 15) {
  double best = 1e18;
  for (int r = 0; r < rounds; ++r) {
    double t0 = CpuSeconds();
    for (int i = 0; i < times; ++i) f();
    best = std::min(best, (CpuSeconds() - t0) / times);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qvgen::UniverseSpec spec;
  spec.sectors = kSectors;
  spec.seed = 7;
  spec.extra_edges = 1.5;
  qvgen::Generator g(spec);
  if (!g.Build()) return 1;
  for (int16_t s = 1; s <= kSectors; s += 3) Sectors[s].Switch |= LaneSw;
  OpenMapWarps();
  NumLevels = kLevels;
  densest = Densest();
  InSector = densest;
  InDepth = 0;
  MapWidth = 569;
  Layout();
  std::printf("densest region: around sector %d, %d sectors on the map at %d levels\n", densest,
              Placed(), kLevels);

  benchmark::RegisterBenchmark("layout", BM_Layout);
  benchmark::RegisterBenchmark("layout + drawing", BM_LayoutAndDraw);
  benchmark::RegisterBenchmark("re-centre (click, layout, drawing, present)", BM_Recentre);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  OpenMapWarps();
  InSector = densest;
  NumLevels = kLevels;
  double layout = Best(Layout, 50);
  double drawn = Best(LayoutAndDraw, 20);
  double recentre = 1e18;
  for (int r = 0; r < 5; ++r) recentre = std::min(recentre, Recentres(30));
  std::printf("\n%-38s %12s %10s\n", "", "CPU (us)", "x layout");
  std::printf("%-38s %12.1f %10.1f\n", "layout alone", layout * 1e6, 1.0);
  std::printf("%-38s %12.1f %10.1f\n", "layout + whole picture", drawn * 1e6, drawn / layout);
  std::printf("%-38s %12.1f %10.1f\n", "re-centre: click to frame presented", recentre * 1e6,
              recentre / layout);
  std::printf("re-centre redraws per CPU second: %.0f (%s 1/30 s each)\n", 1.0 / recentre,
              recentre < 1.0 / 30 ? "within" : "OVER");
  std::string why;
  if (auto window = gfx::OpenWindowDisplay(&why)) {
    const gfx::Frame& frame = Picture().frame;
    double present = Best([&] { window->Present(frame); }, 20, 5);
    std::printf("%-38s %12.1f %10.1f\n", "present to the SDL window", present * 1e6,
                present / layout);
    double in_window = 1e18;
    for (int r = 0; r < 5; ++r) in_window = std::min(in_window, Recentres(30, window.get()));
    std::printf("%-38s %12.1f %10.1f\n", "re-centre shown in the SDL window", in_window * 1e6,
                in_window / layout);
    std::printf("re-centres in the window per CPU second: %.0f (%s 1/30 s each)\n", 1.0 / in_window,
                in_window < 1.0 / 30 ? "within" : "OVER");
    if (in_window >= 1.0 / 30) recentre = in_window;
  } else {
    std::printf("no window to time the SDL present in (%s)\n", why.c_str());
  }
  benchmark::Shutdown();
  return recentre < 1.0 / 30 ? 0 : 1;
}
