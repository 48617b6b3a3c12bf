#pragma once
// Stand-ins for the screen helpers of the session until they are on main:
// the sector colour classes, the sector summary and the empty-search notice.
#include <cstdint>

namespace qv::navpending {

inline constexpr char PortColor[15][7] = {"1;32m", "1;33m", "1;33m", "1;33m", "1;33m",
                                          "1;33m", "1;33m", "1;33m", "1;33m", "1;34m",
                                          "1;35m", "1;31m", "0;33m", "1;31m", "0;37m"};
inline int16_t NumFound = 0;
int16_t SelectColor(int16_t n);
void PrintSector(int16_t n);
void NoInfoMsg();

}  // namespace qv::navpending

namespace qv {
using navpending::NoInfoMsg;
using navpending::NumFound;
using navpending::PortColor;
using navpending::PrintSector;
using navpending::SelectColor;
}  // namespace qv
