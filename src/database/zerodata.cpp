#include "database/zerodata.h"

#include <cstdio>
#include <string>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "session/scrollback.h"

namespace qv {

int64_t FreeMemory() {
  if (TestFreeMemory >= 0) return TestFreeMemory;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return int64_t{1} << 30;
  char line[128];
  int64_t kib = -1;
  while (std::fgets(line, sizeof line, f)) {
    long long v;
    if (std::sscanf(line, "MemAvailable: %lld kB", &v) == 1) {
      kib = v;
      break;
    }
  }
  std::fclose(f);
  return kib < 0 ? int64_t{1} << 30 : kib * 1024;
}

int16_t SectorCeiling() {
  return HugeOn ? kMaxUniverse : 3000;
}

int16_t ComputeMaxSectors() {
  int64_t free = FreeMemory() - ScrollLength - CommLength - 10000;
  if (free < 0) free = 0;
  int64_t max = ((free / 44) / 1000) * 1000;
  if (max <= 1000) max = 1000;
  if (max > SectorCeiling()) max = SectorCeiling();
  return static_cast<int16_t>(max);
}

bool AllocateMemory(DatabaseError* error) {
  if (HugeOn == 0 && NumSectors > 3000) {
    *error = {DatabaseError::Kind::kMemory,
              "Large Universe version required for this bbs database."};
    return false;
  }
  if (AllocateArrays()) return true;
  *error = {DatabaseError::Kind::kMemory, "Insufficient memory for sector data using a " +
                                              std::to_string(NumSectors) + " sector universe"};
  return false;
}

bool MakeEmptyDatabase(int16_t num_sectors, DatabaseError* error) {
  NumSectors = num_sectors;
  if (!AllocateMemory(error)) return false;
  InitDatabaseRecords();
  Sessions = 0;
  return true;
}

}  // namespace qv
