#pragma once
// Stand-ins for what other subsystems provide but main does not have yet: the
// data file's saving level and the sector summary on the bottom line.
#include <cstdint>

namespace qv::tradepending {

inline int16_t SaveBbsOtherOn = 0;  // saving level of the sector records, 0..3
void PrintSector(int16_t n);

}  // namespace qv::tradepending

namespace qv {
using tradepending::PrintSector;
using tradepending::SaveBbsOtherOn;
}  // namespace qv
