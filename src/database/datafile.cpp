#include "database/datafile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "database/config.h"
#include "database/datafile_lock.h"
#include "database/run_options.h"
#include "database/zerodata.h"
#include "session/game_state.h"

namespace qv {

namespace {

constexpr int kNoteChars = 80;
// Far above the largest data file (kMaxUniverse sectors of the widest record,
// 35 bytes, and their note lines).
constexpr size_t kMaxDataFileBytes = size_t{2} << 20;

// "<what> is <v>, outside <lo> to <hi>" when v is out of range, else "".
std::string OutOfRange(const char* what, int v, int lo, int hi) {
  if (v >= lo && v <= hi) return "";
  return std::string(what) + " is " + std::to_string(v) + ", outside " + std::to_string(lo) +
         " to " + std::to_string(hi);
}

// Why the header's values cannot be used, or "". The mapper's own values are
// only stored and given back, so any value does.
std::string HeaderProblem(const DataHeader& h) {
  const int16_t n = h.num_sectors;
  const std::string problems[] = {
      OutOfRange("the current sector", h.current_sector, 0, n),
      OutOfRange("MapRoot", h.map_root, 0, n),
      OutOfRange("LastProbedSector", h.last_probed, 0, n),
      h.tw_version == 103 || h.tw_version == 200
          ? ""
          : "TWVersion is " + std::to_string(h.tw_version) + ", not 103 or 200",
      OutOfRange("NavHazThreshold", h.navhaz, 0, 100),
      OutOfRange("DeployNumbFighters", h.deploy_numb, 1, 9999),
      OutOfRange("DeployType", h.deploy_type, 0, 1),
      OutOfRange("DeployMode", h.deploy_mode, 0, 2),
  };
  for (const std::string& p : problems)
    if (!p.empty()) return p;
  if (h.has_lanes)
    for (int16_t lane : h.lane_list)
      if (std::string p = OutOfRange("a space-lane port", lane, 0, n); !p.empty()) return p;
  return "";
}

// Notations and percentages are shown as they are: printable characters only.
bool Printable(const char* three) {
  for (int i = 0; i < 3; ++i)
    if (static_cast<unsigned char>(three[i]) < 0x20 || static_cast<unsigned char>(three[i]) > 0x7E)
      return false;
  return true;
}

// Reads the header's numbers in file order; the first failure is the problem.
class HeaderReader {
 public:
  HeaderReader(ByteReader& in, int16_t version, std::string* problem)
      : in_(in), version_(version), problem_(problem) {}

  // A 16-bit field present from version `from`.
  bool Int(int from, const char* name, int16_t* out) {
    if (version_ < from) return true;
    int64_t v;
    if (!in_.ReadInt(INT16_MIN, INT16_MAX, &v)) return Fail(name);
    *out = static_cast<int16_t>(v);
    return true;
  }
  bool Long(int from, const char* name, int32_t* out) {
    if (version_ < from) return true;
    int64_t v;
    if (!in_.ReadInt(INT32_MIN, INT32_MAX, &v)) return Fail(name);
    *out = static_cast<int32_t>(v);
    return true;
  }
  bool Fail(const char* name) {
    *problem_ = std::string("the header is damaged (") + name + ")";
    return false;
  }

 private:
  ByteReader& in_;
  int16_t version_;
  std::string* problem_;
};

bool ReadProduct(ByteReader& in, int16_t version, DataHeader* h, std::string* problem) {
  if (version == 25) {
    std::string word;
    if (!in.ReadWord(10, &word)) {
      *problem = "the header is damaged (product)";
      return false;
    }
    h->product_letter = word[0];
    return true;
  }
  if (version < 26) return true;
  in.SkipSpace();
  uint8_t c;
  if (!in.ReadByte(&c)) {
    *problem = "the header is damaged (product)";
    return false;
  }
  h->product_letter = static_cast<char>(c);
  return true;
}

bool ReadHeaderNumbers(ByteReader& in, DataHeader* h, std::string* problem) {
  HeaderReader r(in, h->version, problem);
  int16_t r16 = 0;
  int32_t r32 = 0;
  if (!r.Int(4, "current sector", &h->current_sector) || !r.Int(5, "ACmdSent", &h->acmd_sent) ||
      !r.Long(6, "reserved", &r32) || !r.Long(7, "Sessions", &h->sessions) ||
      !r.Long(10, "reserved", &r32) || !r.Int(9, "SubExploredOn", &h->sub_explored) ||
      !r.Int(14, "saving level", &h->save_level) || !r.Int(15, "reserved", &r16) ||
      !r.Long(16, "reserved", &r32) || !r.Int(18, "NumSectors", &h->num_sectors) ||
      !r.Int(19, "MapSector", &h->map_sector) || !r.Int(19, "MapPass", &h->map_pass) ||
      !r.Int(21, "RunDay", &h->run_day) || !r.Int(22, "TWVersion", &h->tw_version) ||
      !r.Int(23, "MapRoot", &h->map_root) || !r.Int(24, "MapFurthest", &h->map_furthest) ||
      !r.Int(24, "MapDistance", &h->map_distance))
    return false;
  const int ship_from = h->version == 25 ? 25 : 26;
  if (!r.Int(ship_from, "Experience", &h->experience) ||
      !r.Int(ship_from, "Alignment", &h->alignment) || !ReadProduct(in, h->version, h, problem) ||
      !r.Int(ship_from, "CurrHolds", &h->curr_holds) || !r.Int(ship_from, "ProbeOn", &h->probe) ||
      !r.Int(ship_from, "TransWarpOn", &h->transwarp) ||
      !r.Int(ship_from, "HoloScanOn", &h->holo) || !r.Int(ship_from, "DensityScanOn", &h->density))
    return false;
  return r.Int(27, "LastProbedSector", &h->last_probed) &&
         r.Int(29, "NavHazThreshold", &h->navhaz) &&
         r.Int(30, "DeployNumbFighters", &h->deploy_numb) &&
         r.Int(30, "DeployType", &h->deploy_type) && r.Int(30, "DeployMode", &h->deploy_mode);
}

bool ReadBinaryPrefix(ByteReader& in, DataHeader* h, std::string* problem) {
  // The header's last blank, and for old files any blanks the reader skips.
  in.SkipSpace();
  uint8_t b;
  if (h->version >= 12 && (!in.ReadByte(&b) || b != 0xFF)) {
    *problem = "the marker after the header is missing";
    return false;
  }
  uint8_t reserved[4];
  if (h->version >= 11 && !in.ReadBytes(4, reserved)) {
    *problem = "the file ends after the header";
    return false;
  }
  if (h->version >= 13) {
    for (int16_t& lane : h->lane_list)
      if (!in.ReadI16(&lane)) {
        *problem = "the file ends after the header";
        return false;
      }
    h->has_lanes = true;
  }
  return true;
}

const char* ProductFromLetter(char letter) {
  switch (letter) {
    case 'e':
      return "empty";
    case 'F':
      return "Fuel Ore";
    case 'O':
      return "Organics";
    case 'E':
      return "Equipment";
    case 'C':
      return "Colonists";
    case 'u':
      return "unknown";
    default:
      return nullptr;
  }
}

void Appendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* out, const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n > 0) out->append(buf, std::min<size_t>(n, sizeof buf - 1));
}

void AppendU16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

// The letter stored for CurrProduct; a blank would be skipped by the reader.
char ProductLetter() {
  unsigned char c = static_cast<unsigned char>(CurrProduct[0]);
  if (c == '\0' || c == ' ' || (c >= '\t' && c <= '\r')) return 'u';
  return static_cast<char>(c);
}

void HeaderFromState(DataHeader* h) {
  h->acmd_sent = ACmdSent;
  h->save_level = SaveBbsOtherOn;
  for (int i = 0; i < 4; ++i) h->lane_list[i] = LaneList[i];
}

void ApplyHeader(const DataHeader& h) {
  FinishSector = h.current_sector;
  ACmdSent = h.acmd_sent;
  Sessions = h.sessions;
  SubExploredOn = h.sub_explored;
  SaveBbsOtherOn = h.save_level;
  NumSectors = h.num_sectors;
  MapSector = h.map_sector;
  MapPass = h.map_pass;
  RunDay = h.run_day;
  TWVersion = h.tw_version;
  MapRoot = h.map_root;
  MapFurthest = h.map_furthest;
  MapDistance = h.map_distance;
  Experience = h.experience;
  Alignment = h.alignment;
  if (const char* product = ProductFromLetter(h.product_letter)) std::strcpy(CurrProduct, product);
  CurrHolds = h.curr_holds;
  ProbeOn = h.probe;
  TransWarpOn = h.transwarp;
  HoloScanOn = h.holo;
  DensityScanOn = h.density;
  LastProbedSector = h.last_probed;
  NavHazThreshold = h.navhaz;
  DeployNumbFighters = h.deploy_numb;
  DeployType = h.deploy_type;
  DeployMode = h.deploy_mode;
  if (h.has_lanes)
    for (int i = 0; i < 4; ++i) LaneList[i] = h.lane_list[i];
}

void ApplyRecord(const DataRecord& r, int16_t n) {
  SECTORS& s = Sectors[n];
  SECTORA& a = Sectora[n];
  s = SECTORS{};
  std::memcpy(s.PortType, r.port_type, 4);
  std::memcpy(s.Notation, r.notation, 4);
  std::memcpy(s.Percentage, r.percentage, 4);
  s.Switch = r.sw;
  if (SubExploredOn == 0 && std::strcmp(s.PortType, "une") != 0) s.Switch |= ExploredSw;
  s.Switch2 = static_cast<uint8_t>(r.sw2 & ~kRunOnlySwitch2Bits);
  s.RobDay = r.rob_day;
  s.Fighters = r.fighters;
  std::memcpy(a.Quantities, r.quantities, sizeof a.Quantities);
  std::memcpy(a.WarpTo, r.warps, sizeof a.WarpTo);
}

}  // namespace

DataFileError ReadDataHeader(ByteReader& in, DataHeader* header, std::string* problem) {
  std::string mark;
  int64_t version;
  if (!in.ReadWord(5, &mark) || mark != "QVN") {
    *problem = "the file is not a Quorvane file";
    return DataFileError::kNotQuorvane;
  }
  if (!in.ReadInt(INT16_MIN, INT16_MAX, &version)) {
    *problem = "the header is damaged (version)";
    return DataFileError::kDamaged;
  }
  header->version = static_cast<int16_t>(version);
  // A later layout would be misread as this one.
  if (header->version > kDataFileVersion) {
    *problem = "it is version " + std::to_string(version) + ", newer than this program reads";
    return DataFileError::kDamaged;
  }
  if (!ReadHeaderNumbers(in, header, problem)) return DataFileError::kDamaged;
  // The level says which fields each record holds.
  *problem = OutOfRange("the saving level", header->save_level, 0, 3);
  if (!problem->empty() || !ReadBinaryPrefix(in, header, problem)) return DataFileError::kDamaged;
  return DataFileError::kNone;
}

std::string RecordProblem(const DataRecord& r) {
  if (ClassIndex(r.port_type) < 0) return "an unknown port class";
  if (!Printable(r.notation)) return "a notation that is not printable";
  if (!Printable(r.percentage)) return "percentages that are not printable";
  return "";
}

bool ReadDataRecord(ByteReader& in, int16_t version, int16_t level, DataRecord* r) {
  *r = DataRecord{};
  uint8_t three[3];
  if (!in.ReadBytes(3, three)) return false;
  std::memcpy(r->port_type, three, 3);
  r->port_type[3] = '\0';
  if (!in.ReadBytes(3, three)) return false;
  std::memcpy(r->notation, three, 3);
  r->notation[3] = '\0';
  if (version >= 8 && !in.ReadByte(&r->sw)) return false;
  if (version >= 28 && !in.ReadByte(&r->sw2)) return false;
  if (version >= 20 && !in.ReadI16(&r->rob_day)) return false;
  if (level >= 1 && !in.ReadU16(&r->fighters)) return false;
  if (level >= 2) {
    if (!in.ReadBytes(3, three)) return false;
    std::memcpy(r->percentage, three, 3);
    r->percentage[3] = '\0';
  }
  if (level >= 3) {
    for (uint16_t& q : r->quantities) {
      if (version >= 17) {
        if (!in.ReadU16(&q)) return false;
      } else {
        uint8_t four[4];
        if (!in.ReadBytes(4, four)) return false;
        q = static_cast<uint16_t>(four[0] | (four[1] << 8));
      }
    }
  }
  for (int16_t& w : r->warps)
    if (!in.ReadI16(&w)) return false;
  uint8_t skipped[6];
  if (version < 8 && !in.ReadBytes(6, skipped)) return false;
  return true;
}

DataFileError ParseDataFile(const std::vector<uint8_t>& bytes, DataFileImage* image,
                            std::string* problem) {
  ByteReader in(bytes);
  DataHeader& h = image->header;
  DataFileError e = ReadDataHeader(in, &h, problem);
  if (e != DataFileError::kNone) return e;
  *problem = OutOfRange("NumSectors", h.num_sectors, 1,
                        h.version >= 31 ? kMaxUniverse : kMaxSectorsBefore31);
  if (problem->empty()) *problem = HeaderProblem(h);
  if (!problem->empty()) return DataFileError::kDamaged;
  image->records.assign(h.num_sectors, DataRecord{});
  for (int n = 1; n <= h.num_sectors; ++n) {
    DataRecord& r = image->records[n - 1];
    if (!ReadDataRecord(in, h.version, h.save_level, &r)) {
      *problem = "the file ends in the record of sector " + std::to_string(n);
      return DataFileError::kDamaged;
    }
    *problem = RecordProblem(r);
    if (!problem->empty()) {
      *problem = "sector " + std::to_string(n) + " has " + *problem;
      return DataFileError::kDamaged;
    }
    for (int16_t w : r.warps)
      if (w < 0 || w > h.num_sectors) {
        image->bad_warp = w;
        image->bad_sector = n;
        return DataFileError::kBadWarp;
      }
  }
  const size_t note_bytes = static_cast<size_t>(NoteLinesFor(h.num_sectors)) * kNoteChars;
  image->notes.resize(note_bytes);
  if (!in.ReadBytes(note_bytes, reinterpret_cast<uint8_t*>(image->notes.data()))) {
    *problem = "the database notes are cut short";
    return DataFileError::kDamaged;
  }
  // More than the header accounts for: a wrong size in the header, or bytes
  // that do not belong to the file. Either way a save would drop them.
  if (!in.AtEnd()) {
    *problem = "the file goes on after the database notes";
    return DataFileError::kDamaged;
  }
  return DataFileError::kNone;
}

std::string FormatDataFile() {
  std::string out;
  Appendf(&out, "%s %d %d %d %ld %ld %ld %d %d %d %ld %d ", "QVN", kDataFileVersion, CurrSector,
          ACmdSent, 0L, static_cast<long>(Sessions), 0L, SubExploredOn, SaveBbsOtherOn, 0, 0L,
          NumSectors);
  Appendf(&out, "%d %d %d %d %d %d %d ", MapSector, MapPass, RunDay, TWVersion, MapRoot,
          MapFurthest, MapDistance);
  Appendf(&out, "%d %d %c %d %d %d %d %d ", Experience, Alignment, ProductLetter(), CurrHolds,
          ProbeOn, TransWarpOn, HoloScanOn, DensityScanOn);
  Appendf(&out, "%d %d ", LastProbedSector, NavHazThreshold);
  Appendf(&out, "%d %d %d ", DeployNumbFighters, DeployType, DeployMode);
  out.push_back(static_cast<char>(0xFF));
  out.append(4, '\0');
  for (int16_t lane : LaneList) AppendU16(&out, static_cast<uint16_t>(lane));
  for (int n = 1; n <= NumSectors; ++n) {
    const SECTORS& s = Sectors[n];
    const SECTORA& a = Sectora[n];
    out.append(s.PortType, 3);
    out.append(s.Notation, 3);
    out.push_back(static_cast<char>(s.Switch));
    out.push_back(static_cast<char>(s.Switch2));
    AppendU16(&out, static_cast<uint16_t>(s.RobDay));
    if (SaveBbsOtherOn >= 1) AppendU16(&out, s.Fighters);
    if (SaveBbsOtherOn >= 2) out.append(s.Percentage, 3);
    if (SaveBbsOtherOn >= 3)
      for (uint16_t q : a.Quantities) AppendU16(&out, q);
    for (int16_t w : a.WarpTo) AppendU16(&out, static_cast<uint16_t>(w));
  }
  for (int i = 0; i < NumNoteLines; ++i) out.append(NoteLine(i), kNoteChars);
  return out;
}

ReadResult LoadDataFile(DatabaseError* error) {
  return LoadDataFileFrom(PathName, error);
}

ReadResult LoadDataFileFrom(const std::string& path, DatabaseError* error) {
  using Kind = DatabaseError::Kind;
  std::vector<uint8_t> bytes;
  std::string problem;
  // What a save killed part-way left behind.
  RemoveStaleTemporaries(path);
  switch (ReadFileBytes(path, &bytes, &problem, kMaxDataFileBytes)) {
    case ReadResult::kMissing:
      return ReadResult::kMissing;
    case ReadResult::kError:
      *error = {Kind::kFile, "Unable to read data file " + path + ": " + problem + "."};
      return ReadResult::kError;
    case ReadResult::kOk:
      break;
  }
  DataFileImage image;
  HeaderFromState(&image.header);
  switch (ParseDataFile(bytes, &image, &problem)) {
    case DataFileError::kNone:
      break;
    case DataFileError::kNotQuorvane:
      *error = {Kind::kFile, "Data file is not a Quorvane file."};
      return ReadResult::kError;
    case DataFileError::kDamaged:
      *error = {Kind::kFile,
                "Data file " + path + " is damaged: " + problem + ".\nThe file is left as it is."};
      return ReadResult::kError;
    case DataFileError::kBadWarp:
      *error = {Kind::kBadWarp, "Bad warp to number " + std::to_string(image.bad_warp) +
                                    " for sector " + std::to_string(image.bad_sector) + "."};
      return ReadResult::kError;
  }
  return InstallDataFileImage(image, error) ? ReadResult::kOk : ReadResult::kError;
}

bool InstallDataFileImage(const DataFileImage& image, DatabaseError* error) {
  ApplyHeader(image.header);
  if (!AllocateMemory(error)) return false;
  for (int16_t n = 1; n <= NumSectors; ++n) ApplyRecord(image.records[n - 1], n);
  for (int i = 0; i < NumNoteLines; ++i) {
    std::memcpy(NoteLine(i), &image.notes[static_cast<size_t>(i) * kNoteChars], kNoteChars);
    NoteLine(i)[kNoteChars] = '\0';
  }
  return true;
}

bool SaveDataFile(DatabaseError* error) {
  if (ReadOnlyOn) {
    *error = {DatabaseError::Kind::kFile,
              std::string(PathName) + " was opened read-only: nothing is saved"};
    return false;
  }
  if (Sectors.size() != static_cast<size_t>(NumSectors) + 1) {
    *error = {DatabaseError::Kind::kFile,
              "Unable to save " + std::string(PathName) + ": no database is loaded"};
    return false;
  }
  if (CurrSector == 0 || FinishSector != 0) CurrSector = FinishSector;
  if (SubExploredOn != 1) SubExploredOn = 0;
  SaveBbsOtherOn = SaveCfgOtherOn;
  std::string why;
  if (WriteFileAtomically(PathName, FormatDataFile(), &why)) return true;
  *error = {DatabaseError::Kind::kFile, "Unable to save " + std::string(PathName) + ": " + why};
  return false;
}

void ResetDataFileState() {
  ResetDataFileValues();
  TestFreeMemory = -1;
}

void ResetDataFileValues() {
  ACmdSent = 0;
  Sessions = 0;
  SubExploredOn = 0;
  SaveBbsOtherOn = 0;
  MapSector = MapPass = 1;
  MapFurthest = MapDistance = 0;
  LastProbedSector = 1;
  MapRoot = 0;
}

}  // namespace qv
