#include "database/sectors.h"
#include "navigation/sector_reports.h"
#include "session/primitives.h"

namespace qv {

int16_t CompareType(int16_t sector) {
  const char* type = Sectors[sector].PortType;
  for (int i = 0; i < 3; ++i)
    if (InputLine[i] != ' ' && InputLine[i] != type[i]) return 0;
  return 1;
}

}  // namespace qv
