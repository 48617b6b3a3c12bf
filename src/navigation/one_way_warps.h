#pragma once
// Reverse entries for one-way warps: while they exist, a sector's free warp
// slots, from slot 6 downward, hold -s for each sector s that warps into it
// without a warp back.
namespace qv {

void InitOneWays();
void UndoOneWays();

}  // namespace qv
