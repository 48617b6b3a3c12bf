#pragma once
// Where the map puts each sector: the hexagonal grid of cells, the warp lists
// the map works from (with reverse entries for one-way warps), the placement
// one warp level at a time, the cell coordinates and the line directions.
#include <array>
#include <cstdint>
#include <vector>

namespace qv {

inline constexpr int16_t NumRows = 11;
inline constexpr int16_t NumCols = 17;
inline constexpr int16_t MaxFaces = 20;
inline constexpr int16_t MaxSlopes = 7;
inline constexpr int16_t NumPositions = NumRows * NumCols;  // 187
inline constexpr int16_t MidCol = 8;
inline constexpr int16_t MidRow = 5;
inline constexpr int kMaxPathCells = 17;

struct GRID {
  int16_t Sector;  // 0 empty, a sector, or -1: left by an extended sector
  int16_t Face;    // direction code given at placement, 0..19
  int16_t XCord;   // screen centre of the cell
  int16_t YCord;
};

struct SLOPE {
  int16_t XComp, YComp;  // pixel distance between the two cell centres
  int16_t XLeft, YLeft;  // arrowhead strokes
  int16_t XRight, YRight;
  int16_t DeltaX, DeltaY;  // cell centre to where the line leaves the circle
};

// A sector as the map sees it while the map is open. The stored warp lists are
// never altered: the reverse entries live here.
struct MapSector {
  int16_t WarpTo[7];  // own warps first, then reverse entries as -sector
  uint8_t Flag;       // position while placed, 0 when not placed
  int8_t Counter;     // non-zero entries of WarpTo
};

// Layout settings, kept for the whole run (ResetMapState puts them back).
inline int16_t NumLevels = 3;
inline int16_t XRadius = 20, YRadius = 22;
inline int16_t XSpacing = 60, YSpacing = 66;
inline int16_t ExtendOn = 0;
inline int16_t LanesOnlyOn = 0;
inline int16_t BoxesOn = 1;

// Inputs of a build. InPath holds the path's sectors when InDepth > 0.
inline int16_t InSector = 0;
inline int16_t InDepth = 0;
inline std::vector<int16_t> InPath;
inline int16_t MaxX = 639, MaxY = 479, MapWidth = 569;

// Results of a build.
inline std::array<GRID, NumPositions> Grid{};
inline std::array<int16_t, MaxFaces> Adjacent{};
inline std::array<SLOPE, MaxSlopes + 1> Slopes{};
inline std::vector<MapSector> MapSectors;  // NumSectors + 1 while the map is open
inline int16_t MidPosition = NumPositions / 2;
inline int16_t MidXCord = 0, MidYCord = 0;
inline int16_t InitFace = 0;

// Copies the warp lists (valid own warps only) and adds the reverse entries;
// CloseMapWarps releases them.
void OpenMapWarps();
void CloseMapWarps();
// True while OpenMapWarps' lists exist.
bool MapSectorsReady();

void BuildMap();
void DetermineAdjacents(int16_t position);
int16_t SelectAdjacent(int16_t from_position);
int16_t WarpCountSort(int16_t p1, int16_t p2);
void OrderWarps(int16_t* warps, int16_t count);
int16_t Connected(int16_t sector1, int16_t sector2);
void InitMidCords();
void InitCords();
void InitSlopes();
void ComputeDelta(int16_t slope, int16_t from_position, int16_t to_position);

// True when sector s's own warps (positive entries) include t.
bool OwnWarp(int16_t s, int16_t t);
// Column and row of a position.
inline int16_t ColumnOf(int16_t position) {
  return position / NumRows;
}
inline int16_t RowOf(int16_t position) {
  return position % NumRows;
}

// The layout settings back to their start values, the map's lists released.
void ResetMapLayoutState();

}  // namespace qv
