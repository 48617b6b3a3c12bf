#include "map/map_view.h"

#include <algorithm>
#include <cstdio>

#include "database/sectors.h"
#include "map/map_layout.h"
#include "map/map_picture.h"
#include "map/terminal_map.h"
#include "navigation/paths.h"
#include "platform/console.h"
#include "platform/termination.h"
#include "session/game_state.h"

namespace qv {

namespace {

constexpr int16_t kMaxLevels = 99;
constexpr int16_t kLargestRadius = 1000;  // keeps every cell coordinate in 16 bits

MapDisplayOpener& Opener() {
  static MapDisplayOpener opener = [](std::string* why) { return gfx::OpenWindowDisplay(why); };
  return opener;
}

gfx::Display* Shown = nullptr;  // the window while the map is open in one

void Redraw() {
  if (Shown) {
    DrawMap();
    Shown->Present(Picture().frame);
  } else {
    DrawTerminalMap();
  }
}

void Rebuild() {
  BuildMap();
  InitMidCords();
  InitCords();
  InitSlopes();
  Redraw();
}

void Resize() {
  InitMidCords();
  InitCords();
  InitSlopes();
  Redraw();
}

void Flip(int16_t& on) {
  on = on ? 0 : 1;
}

void BoxesBox() {
  Flip(BoxesOn);
  Rebuild();
}
void ExtendBox() {
  Flip(ExtendOn);
  Rebuild();
}
void LanesBox() {
  Flip(LanesOnlyOn);
  Rebuild();
}
void NumberBox() {
  Flip(NumbersOn);
  Redraw();
}

void SectorBox() {
  if (ArrayIndex > 0 && static_cast<size_t>(ArrayIndex) <= GraphArray.size()) {
    InIndex = std::clamp<int16_t>(InIndex, 0, static_cast<int16_t>(ArrayIndex - 1));
    InSector = GraphArray[InIndex];
  }
  InSector = std::clamp<int16_t>(InSector, 1, NumSectors);
  InDepth = 0;
  Rebuild();
}

void LevelBox() {
  NumLevels = std::clamp<int16_t>(NumLevels, 1, kMaxLevels);
  Rebuild();
}

void ScaleBox() {
  bool grow = Sign > 0 && XRadius < kLargestRadius;
  if (grow || (Sign < 0 && XRadius > 2)) {
    CharFactor = static_cast<int16_t>(CharFactor + 10 * Sign);
    XRadius = static_cast<int16_t>(XRadius + 2 * Sign);
    YRadius = static_cast<int16_t>(YRadius + 2 * Sign);
    XSpacing = static_cast<int16_t>(XSpacing + 6 * Sign);
    YSpacing = static_cast<int16_t>(YSpacing + 6 * Sign);
  }
  Resize();
}

void GetInfo() {
  gfx::MouseInfo info = Picture().mouse.mInformation();
  int type = info.Type >= 1 && info.Type <= 5 ? info.Type : 0;
  char text[128];
  std::snprintf(text, sizeof text, "Mouse Type: %s   Software Version: %d.%d   IRQ Number: %d",
                gfx::MouseType[type], info.MajorVers, info.MinorVers, int{info.Irq});
  text[80] = 0;
  if (!Shown) {
    ShowTerminalInfo(text);
    return;
  }
  gfx::Canvas& cv = Picture().canvas;
  cv.SetColor(15);
  cv.SetTextStyle(gfx::Font::kBitmap, 1);
  cv.SetTextJustify(gfx::HJust::kLeft, gfx::VJust::kTop);
  cv.ClearViewport();
  cv.OutTextXY(10, 10, text);
  Shown->Present(Picture().frame);
}

// Steps 6 to 9 of opening: the screen, the layout and the pointer.
void OpenPicture() {
  gfx::Canvas& cv = Picture().canvas;
  MaxX = static_cast<int16_t>(cv.MaxX());
  MaxY = static_cast<int16_t>(cv.MaxY());
  cv.SetViewport(0, 0, MaxX, MaxY, true);
  cv.SetBkColor(0);
  cv.SetTextStyle(gfx::Font::kSmall, 0);
  cv.SetUserCharSize(1, 1, 1, 1);
  BoxWidth = 70;
  MapHeight = static_cast<int16_t>(MaxY + 1);
  MapWidth = static_cast<int16_t>(MaxX - BoxWidth);
  EGAModeOn = MaxY < 479 ? 1 : 0;
  gfx::Mouse& mouse = Picture().mouse;
  mouse.mReset(Shown);
  OpenMapWarps();
  Rebuild();
  if (ActionBox)
    mouse.mMove(static_cast<int16_t>(ActionBox->Right - ActionBox->Width / 2),
                static_cast<int16_t>(ActionBox->Bottom - ActionBox->Height / 2));
  mouse.mShow();
  mouse.mView(0, 0, MaxX, MaxY);
  mouse.mReleased(0);
  mouse.mReleased(1);
}

// The next key, or 0 after a click or a quiet moment; ends the map when the
// window goes or the program is asked to end.
int NextInput() {
  if (TerminationRequested()) {
    ReturnOn = 1;
    return 0;
  }
  if (!Shown) {
    int k = Con().ReadKey();
    if (k == key::kExtended) {
      Con().ReadKey();
      return 0;
    }
    return k;
  }
  gfx::DisplayEvent e = Shown->NextEvent();
  switch (e.kind) {
    case gfx::DisplayEvent::Kind::kKey:
      return e.key;
    case gfx::DisplayEvent::Kind::kRelease:
      Picture().mouse.Released(e.button, e.x, e.y);
      return 0;
    case gfx::DisplayEvent::Kind::kLost:
      GraphOn = -99;
      ReturnOn = 1;
      return 0;
    case gfx::DisplayEvent::Kind::kClosed:
      ReturnOn = 1;
      return 0;
    case gfx::DisplayEvent::Kind::kIdle:
      return 0;
  }
  return 0;
}

// The event loop: clicks first, then the key.
void Process() {
  gfx::Mouse& mouse = Picture().mouse;
  while (true) {
    int key = NextInput();
    for (int16_t button = 0; button <= 1; ++button) {
      gfx::LocRec r = mouse.mReleased(button);
      if (r.opCount != 0 && !ReturnOn) MouseActivity(r.column, r.row);
    }
    if (!ReturnOn && key != 0) MapKey(key);
    if (ReturnOn) {
      ActionBox.reset();
      return;
    }
  }
}

bool MappableDatabase() {
  return NumSectors >= 1 && Sectors.size() > static_cast<size_t>(NumSectors) &&
         Sectora.size() > static_cast<size_t>(NumSectors);
}

}  // namespace

void SetMapDisplayOpener(MapDisplayOpener opener) {
  Opener() =
      opener ? std::move(opener) : [](std::string* why) { return gfx::OpenWindowDisplay(why); };
}

void MapKey(int key) {
  switch (key) {
    case key::kEnter:
    case key::kEsc:
    case 'D':
    case 'd':
      ReturnOn = 1;
      break;
    case 'B':
    case 'b':
      BoxesBox();
      break;
    case 'E':
    case 'e':
      ExtendBox();
      break;
    case 'M':
    case 'm':
      LanesBox();
      break;
    case 'N':
    case 'n':
      NumberBox();
      break;
    case 'L':
      ++NumLevels;
      LevelBox();
      break;
    case 'l':
      --NumLevels;
      LevelBox();
      break;
    case 'R':
      Sign = 1;
      ScaleBox();
      break;
    case 'r':
      Sign = -1;
      ScaleBox();
      break;
    case 'S':
      ++InSector;
      ++InIndex;
      SectorBox();
      break;
    case 's':
      --InSector;
      --InIndex;
      SectorBox();
      break;
    case 'i':
      GetInfo();
      break;
    default:
      break;
  }
}

void MouseActivity(int16_t x, int16_t y) {
  int16_t box = ActionBox ? ActionBox->CursorIn(x, y, 0) : -1;
  if (box >= 0) {
    int16_t d = x <= ActionBox->Left + ActionBox->Width / 2 ? 1 : -1;
    switch (box) {
      case 0:
        BoxesBox();
        break;
      case 1:
        ExtendBox();
        break;
      case 2:
        NumberBox();
        break;
      case 3:
        LanesBox();
        break;
      case 4:
        InSector = static_cast<int16_t>(InSector + d);
        InIndex = static_cast<int16_t>(InIndex + d);
        SectorBox();
        break;
      case 5:
        NumLevels = static_cast<int16_t>(NumLevels + d);
        LevelBox();
        break;
      case 6:
        Sign = d;
        ScaleBox();
        break;
      default:
        ReturnOn = 1;
        break;
    }
    return;
  }
  for (int16_t p = 0; p < NumPositions; ++p) {
    const GRID& g = Grid[p];
    if (g.Sector > 0 && std::abs(g.XCord - x) < XSpacing / 2 &&
        std::abs(g.YCord - y) < YSpacing / 2) {
      InSector = g.Sector;
      InDepth = 0;
      Rebuild();
      return;
    }
  }
}

void TWGraph(int16_t sector, int16_t depth) {
  bool path = depth > 0 && ArrayIndex > 0;
  if (!MappableDatabase() || (!path && !IsSector(sector))) {
    ConWrite("\nThere is no sector to map.\n");
    return;
  }
  std::unique_ptr<ScreenImage> screen = Con().SaveScreen();
  ReturnOn = 0;
  InSector = sector;
  InIndex = -1;
  InDepth =
      path ? std::min<int16_t>({depth, ArrayIndex, static_cast<int16_t>(GraphArray.size())}) : 0;
  InPath.assign(GraphArray.begin(), GraphArray.begin() + InDepth);
  if (InDepth > 0) NumLevels = std::min<int16_t>(NumLevels, 2);
  std::unique_ptr<gfx::Display> window;
  if (GraphOn != -99) {
    std::string why;
    window = Opener()(&why);
    GraphOn = window ? 1 : -99;
  }
  Shown = window.get();
  OpenPicture();
  Process();
  CloseMapWarps();
  Picture().mouse.mReset(nullptr);
  Shown = nullptr;
  window.reset();
  if (screen) Con().RestoreScreen(*screen);
  Con().Flush();
}

void GraphStart() {
  if (DestSector != 0 && DestSector != InputSector) {
    PreDestinationRecursive(InputSector);
    if (ArrayIndex > 0) TWGraph(0, ArrayIndex);
    return;
  }
  TWGraph(InputSector, 0);
}

void ResetMapState() {
  ResetMapLayoutState();
  ResetMapPictureState();
  GraphOn = 0;
  InIndex = -1;
  ReturnOn = 0;
  Sign = 1;
  Shown = nullptr;
  Picture().mouse.mReset(nullptr);
}

}  // namespace qv
