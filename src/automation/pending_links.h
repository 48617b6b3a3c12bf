#pragma once
// Stand-in for the sector summary on the bottom line until the session's
// screen output is on main; it forwards to the navigation's stand-in.
#include <cstdint>

namespace qv::tradepending {

void PrintSector(int16_t n);

}  // namespace qv::tradepending

namespace qv {
using tradepending::PrintSector;
}  // namespace qv
