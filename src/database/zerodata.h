#pragma once
// Creating the database: the largest universe this run may create, the
// allocation of the arrays, and the new empty database.
#include <cstdint>

#include "database/database_error.h"

namespace qv {

// Memory still available in bytes; tests set TestFreeMemory (>= 0) instead.
inline int64_t TestFreeMemory = -1;
int64_t FreeMemory();

// The largest universe this build holds: kMaxUniverse sectors, 3000 without
// HugeOn.
int16_t SectorCeiling();

// MaxSectors from the free memory: 44 bytes a sector, whole thousands, 1000
// at least, at most SectorCeiling().
int16_t ComputeMaxSectors();

// Allocates and zeroes the arrays for NumSectors. False with *error (kMemory)
// when the size needs the large universe or memory runs out.
bool AllocateMemory(DatabaseError* error);

// A new empty database of num_sectors: every record and note line in its new
// state, no sessions yet. False with *error as AllocateMemory.
bool MakeEmptyDatabase(int16_t num_sectors, DatabaseError* error);

}  // namespace qv
