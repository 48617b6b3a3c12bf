#include "automation/pending_links.h"

namespace qv::tradepending {

void PrintSector(int16_t) {}

}  // namespace qv::tradepending
