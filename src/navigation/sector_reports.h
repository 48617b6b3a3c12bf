#pragma once
// Reports on the database around one sector or by a property of sectors: the
// neighbourhood display, port search, warp report, notations and the
// inaccessible-sector editor.
#include <cstdint>

namespace qv {

// 1 when the sector's PortType matches the pattern in InputLine (a blank
// matches anything).
int16_t CompareType(int16_t sector);

}  // namespace qv
