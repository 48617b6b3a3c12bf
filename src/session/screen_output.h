#pragma once
// The program's own screen output: the colour vocabulary, the sector colour
// classes, the sector summary and the "Command:" field on the bottom line.
#include <cstdint>

namespace qv {

inline constexpr int kColorClasses = 15;

// Results of the last search (the searches count them).
inline int16_t NumFound = 0;

// Colour codes by colour class (SelectColor), for the text screen and the map.
inline constexpr char PortColor[kColorClasses][7] = {"1;32m", "1;33m", "1;33m", "1;33m", "1;33m",
                                                     "1;33m", "1;33m", "1;33m", "1;33m", "1;34m",
                                                     "1;35m", "1;31m", "0;33m", "1;31m", "0;37m"};
inline constexpr int16_t GPortColor[kColorClasses] = {10, 14, 14, 14, 14, 14, 14, 14,
                                                      14, 9,  13, 12, 6,  12, 7};
// The menu's line colours, used in turn.
inline constexpr char AnsiMenu[7][6] = {"1;31m", "1;32m", "1;33m", "1;35m",
                                        "1;34m", "1;36m", "1;37m"};

// Colour class of sector n: avoided 14, busted 13, merged 12, else the index of
// its PortType in PortClass (12 when it is none of them).
int16_t SelectColor(int16_t n);
// The one-line summary of sector n at column 41 of line 25.
void PrintSector(int16_t n);
// The "Command:" field at column 1 of line 25, the cursor left at column 10.
void PrintCommandField();
// Trade percentage up or down by delta tenths of a percent (1 to 1000).
void AdjustFactor(int16_t delta);
// Reports an empty search result.
void NoInfoMsg();

// Clears screen rows from..to (1-based), leaving the cursor at column 1 of row to.
void ClearRows(int from, int to);

}  // namespace qv
