#pragma once
// The depth-limited search engine: passes of increasing depth from a start
// sector, reporting the nearest sectors that pass the test of Command, each as
// a screen column with the path to it.
#include <cstdint>

namespace qv {

// One search for Command from start (or the continuation, Command '&').
void PreRecursive(int16_t start);
// The passes of a search already set up (SearchLevel, NumFound, MaxFound):
// until MaxFound sectors are reported, MaxLevel passes are done, or ESC.
void RunSearchPasses(int16_t start);
// One path line, 12 characters wide, at the cursor.
void DisplaySector(int16_t sector);
// 1 when the warp from prev into s has no warp back (one-way marks present).
int16_t CheckOneWay(int16_t prev, int16_t s);
// True when sector s passes the test of Command, reached at depth from
// ListSector[depth - 1] (ListSector[0 .. depth] holds the path).
bool PassesSearchTest(int16_t s, int16_t depth);
// Draws the column of a found sector at depth (its path in ListSector) and
// counts it.
void ReportFound(int16_t s, int16_t depth);

}  // namespace qv
