/*
 * Passes the sector number unchanged to navigation's function and keeps no state.
 */
#include "automation/pending_links.h"

#include "navigation/pending_session.h"

namespace qv::tradepending {

void PrintSector(int16_t n) {
  navpending::PrintSector(n);
}

}  // namespace qv::tradepending
