#pragma once
// Fixture of the map tests: a hand-made universe, the map's state reset, and
// the cells where the build put each sector.
#include <map>
#include <memory>
#include <string>

#include "graphics/display.h"
#include "map/map_layout.h"
#include "map/map_picture.h"
#include "map/map_view.h"
#include "navigation/nav_fixture.h"

namespace qvtest {

class MapTest : public NavTest {
 public:
  // For the universes of the case tables.
  using NavTest::Append;
  using NavTest::Link;
  using NavTest::Warps;

 protected:
  void SetUp() override {
    NavTest::SetUp();
    qv::ResetMapState();
  }
  void TearDown() override {
    qv::SetMapDisplayOpener(nullptr);
    qv::ResetMapState();
    NavTest::TearDown();
  }

  // The map opens in window, a scripted display, from now on.
  void UseWindow() {
    qv::SetMapDisplayOpener([this](std::string*) -> std::unique_ptr<qv::gfx::Display> {
      ++windows_opened;
      return std::make_unique<Borrowed>(window);
    });
  }
  // No window can be opened: the map is drawn on the text screen.
  void NoWindow() {
    qv::SetMapDisplayOpener([this](std::string*) -> std::unique_ptr<qv::gfx::Display> {
      ++windows_opened;
      return nullptr;
    });
  }
  const qv::gfx::Frame& Shown() const { return window->last_frame(); }
  // Centre of sector s's cell.
  static std::pair<int16_t, int16_t> CentreOf(int16_t s) {
    for (const qv::GRID& g : qv::Grid)
      if (g.Sector == s) return {g.XCord, g.YCord};
    ADD_FAILURE() << s << " not placed";
    return {-1000, -1000};
  }

  std::shared_ptr<qv::gfx::ScriptedDisplay> window = std::make_shared<qv::gfx::ScriptedDisplay>();
  int windows_opened = 0;

  // The map around centre as the window opens it.
  void BuildAround(int16_t centre) {
    qv::InSector = centre;
    qv::InDepth = 0;
    Build();
  }
  void BuildPath(const std::vector<int16_t>& path) {
    qv::InPath = path;
    qv::InDepth = static_cast<int16_t>(path.size());
    Build();
  }
  void Build() {
    qv::MaxX = 639;
    qv::MaxY = 479;
    qv::MapWidth = 569;
    qv::OpenMapWarps();
    qv::BuildMap();
    qv::InitMidCords();
    qv::InitCords();
    qv::InitSlopes();
  }
  // Every placed sector (above 0) and its cell.
  static std::map<int16_t, int16_t> Cells() {
    std::map<int16_t, int16_t> cells;
    for (int16_t p = 0; p < qv::NumPositions; ++p)
      if (qv::Grid[p].Sector > 0) cells[qv::Grid[p].Sector] = p;
    return cells;
  }
  // The map's own warp list of s.
  static std::vector<int16_t> MapWarps(int16_t s) {
    return {std::begin(qv::MapSectors[s].WarpTo), std::end(qv::MapSectors[s].WarpTo)};
  }

 private:
  // Hands the map the test's display without giving it away.
  struct Borrowed : qv::gfx::Display {
    explicit Borrowed(std::shared_ptr<qv::gfx::ScriptedDisplay> d) : d(std::move(d)) {}
    void Present(const qv::gfx::Frame& f) override { d->Present(f); }
    qv::gfx::DisplayEvent NextEvent() override { return d->NextEvent(); }
    void ShowPointer(bool v) override { d->ShowPointer(v); }
    void MovePointer(int x, int y) override { d->MovePointer(x, y); }
    std::shared_ptr<qv::gfx::ScriptedDisplay> d;
  };
};

}  // namespace qvtest
