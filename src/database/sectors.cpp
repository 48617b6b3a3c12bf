#include "database/sectors.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "session/game_state.h"

namespace qv {

int16_t ClassIndex(const char* port_type) {
  for (int16_t i = 0; i <= kClassUnexplored; ++i)
    if (std::strncmp(port_type, PortClass[i], 3) == 0) return i;
  return -1;
}

int16_t WarpCount(int16_t sector) {
  int16_t n = 0;
  while (n < MaxWarps && Sectora[sector].WarpTo[n] > 0) ++n;
  return n;
}

int16_t SectorDigits() {
  int16_t digits = 1;
  for (int n = NumSectors; n >= 10; n /= 10) ++digits;
  return digits;
}

int16_t NoteLinesFor(int16_t num_sectors) {
  return static_cast<int16_t>((num_sectors / 1000) * 20 + 20);
}

bool AllocateArrays() {
  if (HugeOn == 0 && NumSectors > 3000) return false;
  if (NumSectors < 1) return false;
  try {
    NumNoteLines = NoteLinesFor(NumSectors);
    DataBaseNotes.assign(static_cast<size_t>(NumNoteLines) * kNoteLineWidth, ' ');
    for (int i = 0; i < NumNoteLines; ++i) NoteLine(i)[80] = '\0';
    Sectors.assign(NumSectors + 1, SECTORS{});
    Sectora.assign(NumSectors + 1, SECTORA{});
    GraphArray.assign(MaxGraphArray + 1, 0);
  } catch (const std::bad_alloc&) {
    FreeDatabase();
    return false;
  }
  ArrayIndex = 0;
  return true;
}

void InitDatabaseRecords() {
  for (int n = 0; n <= NumSectors; ++n) {
    SECTORS& s = Sectors[n];
    s = SECTORS{};
    std::memcpy(s.PortType, "une", 4);
    std::memcpy(s.Notation, "   ", 4);
    std::memcpy(s.Percentage, "   ", 4);
    Sectora[n] = SECTORA{};
  }
  for (int i = 0; i < NumNoteLines; ++i) {
    std::memset(NoteLine(i), ' ', 80);
    NoteLine(i)[80] = '\0';
  }
  std::fill(GraphArray.begin(), GraphArray.end(), 0);
  ArrayIndex = 0;
}

void FreeDatabase() {
  Sectors = {};
  Sectora = {};
  DataBaseNotes = {};
  GraphArray = {};
  NumNoteLines = 0;
  ArrayIndex = 0;
}

void ResetDatabaseState() {
  FreeDatabase();
  NumSectors = 1000;
  MaxSectors = 1000;
  HugeOn = 1;
  for (auto& o : Optimize) o = OPTIMIZE{};
  LastOptimize = 0;
}

int16_t SelectColor(int16_t n) {
  if (!HasSectorRecord(n)) return kClassMerged;
  const SECTORS& s = Sectors[n];
  if (s.Switch & AvoidedSw) return kClassAvoided;
  if (s.Switch & BustedSw) return kClassBusted;
  if (s.Switch & MergedSw) return kClassMerged;
  for (int16_t i = 0; i < kClassAvoided + 1; ++i)
    if (std::strncmp(s.PortType, PortClass[i], 3) == 0) return i;
  return kClassMerged;
}

void ClearFlag() {
  const size_t last = std::min(static_cast<size_t>(NumSectors) + 1, Sectors.size());
  for (size_t n = 0; n < last; ++n) {
    Sectors[n].Switch2 &= static_cast<uint8_t>(~(ProcessedSw | PrintedSw));
    Sectors[n].Flag = 0;
  }
  ProcessedCount = 0;
}

}  // namespace qv
