#include "database/merge.h"

#include <algorithm>
#include <cstring>

#include "database/datafile.h"
#include "database/sectors.h"
#include "platform/file_io.h"

namespace qv {

namespace {

using Kind = DatabaseError::Kind;

MergeResult Refused(std::string message) {
  MergeResult r;
  r.abandoned = true;
  r.error = DatabaseError{Kind::kFile, std::move(message)};
  return r;
}

// The mark and version checks; the reason when the file is refused.
std::optional<std::string> RefusalOf(const std::vector<uint8_t>& bytes) {
  ByteReader in(bytes);
  std::string mark;
  int64_t version = 0;
  if (!in.ReadWord(5, &mark) || mark != "QVN" || !in.ReadInt(INT16_MIN, INT16_MAX, &version))
    return "Merge file is not a Quorvane file.";
  if (version > kDataFileVersion) return "Merge code not updated for this version.";
  if (version <= 18) return "Merge from file must first be used with later release.";
  return std::nullopt;
}

void TakeOver(int16_t n, const DataRecord& r, int16_t level) {
  SECTORS& s = Sectors[n];
  s.Switch |= MergedSw | ExploredSw;
  std::memcpy(s.PortType, r.port_type, 4);
  if (level >= 2) std::memcpy(s.Percentage, r.percentage, 4);
  if (level >= 3) std::memcpy(Sectora[n].Quantities, r.quantities, sizeof r.quantities);
  std::memcpy(Sectora[n].WarpTo, r.warps, sizeof r.warps);
}

}  // namespace

std::string MergePath(std::string name) {
  if (!name.empty() && name.find('.') == std::string::npos) name += ".QVN";
  if (name.find_first_of(":\\/") != std::string::npos) return name;
  return "./" + name;
}

MergeResult MergeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (ReadFileBytes(path, &bytes, &error) != ReadResult::kOk)
    return Refused("Unable to open merge file using " + path + " \nas path and filename.");
  return MergeBytes(path, bytes);
}

MergeResult MergeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (std::optional<std::string> refusal = RefusalOf(bytes)) return Refused(*refusal);
  ByteReader in(bytes);
  DataHeader header;
  std::string problem;
  if (ReadDataHeader(in, &header, &problem) != DataFileError::kNone)
    return Refused("Merge file " + path + " is damaged: " + problem + ".");
  MergeResult result;
  const int16_t last = std::min(header.num_sectors, NumSectors);
  for (int16_t n = 1; n <= last; ++n) {
    DataRecord r;
    if (!ReadDataRecord(in, header.version, header.save_level, &r)) {
      problem = "it ends in the record of sector " + std::to_string(n);
    } else if (std::string why = RecordProblem(r); !why.empty()) {
      problem = "sector " + std::to_string(n) + " has " + why;
    }
    if (!problem.empty()) {
      result.error =
          DatabaseError{Kind::kFile, "Merge file " + path + " is damaged: " + problem + "."};
      break;
    }
    for (int16_t w : r.warps)
      if (w < 0 || w > NumSectors) {
        result.abandoned = true;
        result.error = DatabaseError{Kind::kBadWarp, "Bad warp to number " + std::to_string(w) +
                                                         " for sector " + std::to_string(n) + "."};
        return result;
      }
    if (std::strcmp(Sectors[n].PortType, "une") == 0 && std::strcmp(r.port_type, "une") != 0) {
      TakeOver(n, r, header.save_level);
      ++result.merged;
    }
  }
  return result;
}

int16_t UnMerge() {
  int16_t count = 0;
  for (int16_t n = 1; n <= NumSectors; ++n) {
    SECTORS& s = Sectors[n];
    if (!(s.Switch & MergedSw)) continue;
    s.Switch &= static_cast<uint8_t>(~(MergedSw | ExploredSw));
    std::memcpy(s.PortType, "une", 4);
    for (int16_t& w : Sectora[n].WarpTo) w = 0;
    ++count;
  }
  return count;
}

}  // namespace qv
