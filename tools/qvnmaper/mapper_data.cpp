/*
 * Turns the mapper's command line into a loaded database and a checked root sector. The calls
 * build on each other: the arguments give a file number, the configuration turns that into a path,
 * and the data file read from it supplies MapRoot and NumSectors, which the root is checked
 * against. The loaded data lives in the database globals, so MapperRoot is meaningful only after
 * LoadMapperData has succeeded. A failing step returns false with one sentence in *why.
 */
#include "mapper_data.h"

#include <cstdlib>
#include <vector>

#include "database/config.h"
#include "database/datafile.h"
#include "database/sectors.h"
#include "database/selection.h"
#include "platform/file_io.h"

namespace qv::mapper {

namespace {

// A decimal number in lo..hi, the whole text.
bool ParseNumber(const char* text, long lo, long hi, int16_t* out) {
  // end == text means no digits at all. A number too large for long is clamped by strtol and then
  // fails the range check; *out is untouched on failure.
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < lo || value > hi) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

}  // namespace

bool ParseMapperArgs(int argc, char** argv, MapperArgs* args, std::string* why) {
  if (argc < 4 || argc > 5) {
    *why = "usage: qvnmaper PROGRAM FILENUM ROOT [1]";
    return false;
  }
  if (!ParseNumber(argv[2], 1, kMaxDataFiles, &args->file_num)) {
    *why = std::string("not a data file number (1 to ") + std::to_string(kMaxDataFiles) +
           "): " + argv[2];
    return false;
  }
  // Only the int16_t range is checked here, because the size of the universe is not known yet.
  if (!ParseNumber(argv[3], 0, 32767, &args->root)) {
    *why = std::string("not a sector number: ") + argv[3];
    return false;
  }
  return true;
}

bool LoadMapperData(int16_t file_num, std::string* why) {
  DatabaseError error;
  switch (LoadConfigFile(&error)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kMissing:
      *why = std::string("there is no ") + kConfigFileName + " here; run qvnsetup first.";
      return false;
    case ReadResult::kError:
      *why = error.message;
      return false;
  }
  // Entries count from 1 and the array from 0; ParseMapperArgs has kept file_num within 1 to
  // kMaxDataFiles.
  if (!EntryInUse(FileNames[file_num - 1])) {
    *why = "data file " + std::to_string(file_num) + " is not in " + kConfigFileName + ".";
    return false;
  }
  if (!SelectDataFile(file_num, &error)) {
    *why = error.message;
    return false;
  }
  std::vector<uint8_t> bytes;
  std::string problem;
  switch (ReadFileBytes(PathName, &bytes, &problem, size_t{64} << 20)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kMissing:
      *why = std::string(PathName) + ": there is no such data file.";
      return false;
    case ReadResult::kError:
      *why = std::string(PathName) + ": " + problem + ".";
      return false;
  }
  DataFileImage image;
  if (ParseDataFile(bytes, &image, &problem) != DataFileError::kNone) {
    *why = std::string(PathName) + ": the data file is damaged: " + problem + ".";
    return false;
  }
  if (!InstallDataFileImage(image, &error)) {
    *why = error.message;
    return false;
  }
  return true;
}

bool MapperRoot(int16_t root, int16_t* sector, std::string* why) {
  // MapRoot comes from the file, so it passes the same range check as a typed sector.
  const int16_t wanted = root != 0 ? root : MapRoot;
  if (wanted < 1 || wanted > NumSectors) {
    *why = "sector " + std::to_string(wanted) + " is not in this universe of " +
           std::to_string(NumSectors) + " sectors.";
    return false;
  }
  *sector = wanted;
  return true;
}

}  // namespace qv::mapper
