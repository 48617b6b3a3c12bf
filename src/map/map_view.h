#pragma once
// The /G command: the map around a sector or along a path, in a window where a
// display can be opened, otherwise drawn on the text screen; run until the
// player is done, then the text screen exactly as it was.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/display.h"

namespace qv {

// 0 never opened; 1 a window was opened; -99 no window can be opened this run
// (the map is drawn on the text screen from then on).
inline int16_t GraphOn = 0;
inline int16_t InIndex = -1;
inline int16_t ReturnOn = 0;
inline int16_t Sign = 1;

// Opens the window the map is shown in; nullptr when there is none. Tests
// replace it; the default is gfx::OpenWindowDisplay.
using MapDisplayOpener = std::function<std::unique_ptr<gfx::Display>(std::string* why)>;
void SetMapDisplayOpener(MapDisplayOpener opener);

// /G: the path from InputSector to DestSector when they differ, else the map
// around InputSector.
void GraphStart();
// The map around sector (depth 0), or along the path of depth sectors in
// GraphArray.
void TWGraph(int16_t sector, int16_t depth);

// What the map does with a key and with a click at (x, y) of the picture.
void MapKey(int key);
void MouseActivity(int16_t x, int16_t y);

// Every switch and size of the map back to its start value.
void ResetMapState();

}  // namespace qv
