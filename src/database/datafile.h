#pragma once
// The data file of one BBS: a header of decimal numbers, then the sector
// records and the database notes in binary. LoadDataFile and SaveDataFile move
// it between the file and the program-wide database.
#include <cstdint>
#include <string>
#include <vector>

#include "database/database_error.h"
#include "database/sectors.h"
#include "platform/file_io.h"

namespace qv {

inline constexpr int16_t kDataFileVersion = 31;
// Files before version 31 come from builds that held at most this many sectors.
inline constexpr int16_t kMaxSectorsBefore31 = 5000;

// Per-BBS state kept in the data file (the rest lives with its owners).
inline int16_t ACmdSent = 0;        // opening dialogues held with this data file
inline int32_t Sessions = 0;        // program runs that ended with this data file
inline int16_t SubExploredOn = 0;   // the explored set has been cleared once
inline int16_t SaveBbsOtherOn = 0;  // saving level of the sector records, 0..3
inline int16_t MapSector = 1;
inline int16_t MapPass = 1;
inline int16_t MapFurthest = 0;
inline int16_t MapDistance = 0;
inline int16_t LastProbedSector = 1;

// The header fields in file order. Fields a file's version lacks keep the
// values they had before reading.
struct DataHeader {
  int16_t version = kDataFileVersion;
  int16_t current_sector = 0;
  int16_t acmd_sent = 0;
  int32_t sessions = 0;
  int16_t sub_explored = 0;
  int16_t save_level = 0;
  int16_t num_sectors = 1000;
  int16_t map_sector = 1, map_pass = 1;
  int16_t run_day = 0;
  int16_t tw_version = 103;
  int16_t map_root = 1, map_furthest = 0, map_distance = 0;
  int16_t experience = 0, alignment = 0;
  char product_letter = 0;  // 0: the file has none
  int16_t curr_holds = 0;
  int16_t probe = 0, transwarp = 0, holo = 0, density = 0;
  int16_t last_probed = 1;
  int16_t navhaz = 1;
  int16_t deploy_numb = 1, deploy_type = 0, deploy_mode = 0;
  bool has_lanes = false;
  int16_t lane_list[4] = {};
};

// One sector record as the file holds it, read for a version and level.
struct DataRecord {
  char port_type[4] = "une";
  char notation[4] = "   ";
  char percentage[4] = "   ";
  uint8_t sw = 0, sw2 = 0;
  int16_t rob_day = 0;
  uint16_t fighters = 0;
  uint16_t quantities[3] = {};
  int16_t warps[MaxWarps] = {};
};

enum class DataFileError {
  kNone,
  kNotQuorvane,  // the file mark is not "QVN"
  kDamaged,      // header unreadable, file cut short, impossible values
  kBadWarp,      // a warp outside 0..NumSectors (bad_warp, bad_sector)
};

// Reads the header and the binary prefix (marker, reserved bytes, lanes).
// *header starts with the values that absent fields keep.
DataFileError ReadDataHeader(ByteReader& in, DataHeader* header, std::string* problem);
// Reads one record of a file of this version and saving level.
bool ReadDataRecord(ByteReader& in, int16_t version, int16_t level, DataRecord* record);
// Why a record's port class, notation or percentages cannot be used
// ("an unknown port class"), or "".
std::string RecordProblem(const DataRecord& record);

// A whole data file, parsed and checked, ready to become the database.
struct DataFileImage {
  DataHeader header;
  std::vector<DataRecord> records;  // sectors 1..num_sectors
  std::vector<char> notes;          // NoteLinesFor(num_sectors) lines of 80 bytes
  int bad_warp = 0, bad_sector = 0;
};
DataFileError ParseDataFile(const std::vector<uint8_t>& bytes, DataFileImage* image,
                            std::string* problem);

// The file's bytes for the current database, at saving level SaveBbsOtherOn.
std::string FormatDataFile();

// Reads the file at PathName into the database. kMissing when it does not
// exist. kError with *error when it cannot be read, is not a regular file or
// not a data file, is damaged: a value out of range, a size that does not
// match its header (all kFile), holds a bad warp (kBadWarp) or does not fit
// this run (kMemory). The file is left untouched; only a failure to make room
// for the sectors comes after the header's values were taken. Stale
// temporary files of earlier saves of PathName are removed first.
ReadResult LoadDataFile(DatabaseError* error);
// The same for the data file at path.
ReadResult LoadDataFileFrom(const std::string& path, DatabaseError* error);
// A parsed image into the database, as a load takes it (the explored mark
// of sectors with a port class, the run-only marks cleared); false with
// *error (kMemory) when the universe does not fit this run.
bool InstallDataFileImage(const DataFileImage& image, DatabaseError* error);
// Writes the database to PathName. False with *error ("Unable to save ...")
// when no database is loaded or the file cannot be written.
bool SaveDataFile(DatabaseError* error);

// Program-wide values above back to their start values.
void ResetDataFileState();
// The values a data file carries (ACmdSent ... MapRoot) back to their start
// values, so that fields an older file lacks do not come from another file.
void ResetDataFileValues();

// Root sector of the universe mapper: the data file; /U starts there.
inline int16_t MapRoot = 0;

}  // namespace qv
