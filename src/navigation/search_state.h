#pragma once
// State of the depth-limited searches, shared by every navigation analysis,
// the deployed-fighter scan and the map.
#include <cstdint>

#include "session/game_state.h"
#include "session/screen_output.h"

namespace qv {

inline constexpr int kListSectors = 25;  // path entries: depths 0 to 24

inline int16_t NumFound = 0;                   // results of the last search
inline int16_t SearchLevel = 0;                // depth of the current pass
inline int16_t MaxLevel = 24;                  // deepest pass
inline int16_t MaxFound = 0;                   // a search stops once NumFound reaches it
inline int16_t LastFound = 0;                  // MaxFound of the last search, base of the next "&"
inline int16_t PreSector = 0;                  // start sector of the last fresh search
inline int16_t ListSector[kListSectors] = {};  // the path being walked; [0] is the start
inline char PrevPort[4] = "   ";               // pattern of the last port search
inline int16_t SearchLevel2 = 0;               // depth of the inner fighter-path search
inline int16_t FinalSector = 0;                // destination of a fighter-path search
inline int16_t IsolatedCount = 0;              // sectors marked isolated
inline char SubCommand = 0;                    // kind of specialised trading pair
inline char PreCommand = 0;                    // letter of the last listing command, for "/&"
inline int16_t Depth = 0;                      // hops between the two ports of a pair (/x sets 0)
// The listings' layout: start-up sets it.
inline int16_t MaxCol = 5;         // results per listing
inline int16_t DisplayWidth = 15;  // listing width
inline int16_t AdjacentWidth = 4;  // /a column width: AdjacentWidthFor(NumSectors)
// The /a listing continues where the last one stopped: set by /a, cleared by
// the command line on another sector and by the sector display.
inline int16_t ContWarp = 0;

// The /a column width for a universe: 4, 5 above 1000 sectors, 6 above 9999.
int16_t AdjacentWidthFor(int16_t num_sectors);

// Puts the search state back to its start values.
void ResetSearchState();

// The searches' look at the keyboard: reads a waiting key and says whether it
// was ESC. Other keys are discarded.
bool EscapeWaiting();

// Reports an empty search result.
void NoInfoMsg();

}  // namespace qv
