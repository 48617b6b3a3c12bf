#pragma once
// Creating the database: the largest universe this run may create, the
// allocation of the arrays, and the new empty database with its size question.
#include <cstdint>

namespace qv {

// Memory still available in bytes; tests set TestFreeMemory (>= 0) instead.
inline int64_t TestFreeMemory = -1;
int64_t FreeMemory();

// MaxSectors from the free memory: 44 bytes a sector, whole thousands, 1000
// at least, at most 5000 (3000 without HugeOn).
int16_t ComputeMaxSectors();

// Allocates and zeroes the arrays for NumSectors; says why and ends the
// program (status 1) when the size is refused or memory runs out.
void AllocateMemory();

// Asks for the universe size, allocates and gives every record and note line
// its new value. ESC at the question ends the program (status 1).
void ZeroData();

}  // namespace qv
