#pragma once
// The universe database: two parallel record arrays indexed by sector number,
// the database notes, the found-sector list and the trade memory.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

inline constexpr int16_t MaxWarps = 7;
inline constexpr int16_t MaxGraphArray = 500;
inline constexpr int16_t MaxOptimize = 20;
inline constexpr int kOptimizeRecords = 21;
inline constexpr int kNoteLineWidth = 81;  // 80 characters and a NUL

// Persistent bits of SECTORS::Switch.
inline constexpr uint8_t ExploredSw = 0x01;
inline constexpr uint8_t BustedSw = 0x02;
inline constexpr uint8_t UnAccessSw = 0x04;
inline constexpr uint8_t MergedSw = 0x08;
inline constexpr uint8_t AvoidedSw = 0x10;
inline constexpr uint8_t LaneSw = 0x20;
inline constexpr uint8_t AccessedSw = 0x40;

// Bits of SECTORS::Switch2: fighter scale (kept) and per-run marks (the high four).
inline constexpr uint8_t ThousandSw = 0x01;
inline constexpr uint8_t MillionSw = 0x02;
inline constexpr uint8_t VisitedSw = 0x10;
inline constexpr uint8_t PrintedSw = 0x20;
inline constexpr uint8_t ProcessedSw = 0x40;
inline constexpr uint8_t kRunOnlySwitch2Bits = 0xF0;

// Class indexes into PortClass.
enum PortClassIndex : int16_t {
  kClass0 = 0,
  kClass9 = 9,
  kClassEmpty = 10,       // "emt": seen, no port
  kClassUnexplored = 11,  // "une"
  kClassMerged = 12,      // display only
  kClassBusted = 13,      // display only
  kClassAvoided = 14,     // display only
};

inline constexpr char PortClass[16][4] = {"000", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS",
                                          "BBB", "999", "emt", "une", "mer", "bus", "avo", ""};
inline constexpr char FighterScale[4] = " TM";

struct SECTORS {
  char PortType[4];    // a PortClass code
  char Notation[4];    // three player characters, blank-padded
  char Percentage[4];  // '0' + percent / 10 per product, ':' = 100 %, "   " unknown, "xxx"
  int8_t Flag;         // search scratch mark
  uint8_t Switch;
  uint8_t Switch2;
  int8_t Counter;     // search scratch counter
  int16_t RobDay;     // game day of the last robbery, 0 = never
  uint16_t Fighters;  // in the unit that Switch2 gives
};

struct SECTORA {
  uint16_t Quantities[3];
  int16_t WarpTo[MaxWarps];
};

static_assert(sizeof(SECTORS) == 20 && sizeof(SECTORA) == 20, "records are stored as they are");

struct OPTIMIZE {
  char Product;
  int16_t Sector;
  int16_t Holds;
  int32_t Percent;  // hundredths of a percent
  int32_t Offer;
  int32_t Best;  // 0 = nothing learned
};

// The largest universe a data file or the database holds.
inline constexpr int16_t kMaxUniverse = 20000;

inline int16_t NumSectors = 1000;
inline int16_t MaxSectors = 1000;
inline int16_t HugeOn = 1;
inline std::vector<SECTORS> Sectors;  // NumSectors + 1 records
inline std::vector<SECTORA> Sectora;  // NumSectors + 1 records
inline int16_t NumNoteLines = 0;
inline std::vector<char> DataBaseNotes;  // NumNoteLines lines of kNoteLineWidth bytes
inline std::vector<int16_t> GraphArray;  // MaxGraphArray + 1 entries
inline int16_t ArrayIndex = 0;
inline OPTIMIZE Optimize[kOptimizeRecords] = {};
inline int16_t LastOptimize = 0;

// Line n (0-based) of the database notes.
inline char* NoteLine(int n) {
  return &DataBaseNotes[static_cast<size_t>(n) * kNoteLineWidth];
}

// Class index of a PortType code (0..11), or -1 when it is none of them.
int16_t ClassIndex(const char* port_type);
// Number of warps in a sector's list (0..7), by the list-ending rule.
int16_t WarpCount(int16_t sector);
// True when n is a valid sector number of this database.
inline bool IsSector(int n) {
  return n >= 1 && n <= NumSectors;
}

// Digits of the largest sector number: the length of a typed sector field.
int16_t SectorDigits();

// Note lines for a universe of num_sectors.
int16_t NoteLinesFor(int16_t num_sectors);
// Allocates the arrays for NumSectors and zeroes them. False when the size is
// refused (HugeOn 0 and more than 3000 sectors) or memory runs out; the
// caller reports it.
bool AllocateArrays();
// Every record, note line and the found-sector list to the new-database state.
void InitDatabaseRecords();
// Releases the database arrays (data-file switch, exit).
void FreeDatabase();
// Back to the start-of-run state, trade memory included.
void ResetDatabaseState();

// True when sector n has a record (0 included).
inline bool HasSectorRecord(int16_t n) {
  return n >= 0 && n <= NumSectors && static_cast<size_t>(n) < Sectors.size();
}
// True when n is a sector of this universe and both its records are allocated.
inline bool IsStoredSector(int16_t n) {
  return IsSector(n) && static_cast<size_t>(n) < Sectors.size() &&
         static_cast<size_t>(n) < Sectora.size();
}
// Colour class of sector n: avoided 14, busted 13, merged 12, else the index of
// its PortType in PortClass (12 when it is none of them).
int16_t SelectColor(int16_t n);
// Clears the search marks (Flag) and the per-search bits of every sector, and
// the count of scanned sectors awaiting interrogation.
void ClearFlag();

}  // namespace qv
