#pragma once
// The map on the text screen: the same cells as the window, each sector's
// number over its port class, the action boxes as a column on the right.

namespace qv {

// Text column and row (1-based) of the number of a grid cell.
int TerminalColumn(int position);
int TerminalRow(int position);

void DrawTerminalMap();
// The information line in place of the map, until the next drawing.
void ShowTerminalInfo(const char* text);

}  // namespace qv
