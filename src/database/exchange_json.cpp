#include "database/exchange_json.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "database/json.h"
#include "database/sectors.h"
#include "platform/file_io.h"
#include "session/game_state.h"

namespace qv {

namespace {

constexpr const char* kFormat = "quorvane-database";
constexpr int kFormatVersion = 1;
constexpr int kNoteChars = 80;

// The 16-bit values of the header, by the group and name the document gives them.
struct HeaderField {
  const char* group;
  const char* name;
  int16_t DataHeader::*field;
  int lo, hi;
};
constexpr HeaderField kHeaderFields[] = {
    {"ship", "sector", &DataHeader::current_sector, 0, INT16_MAX},
    {"ship", "experience", &DataHeader::experience, INT16_MIN, INT16_MAX},
    {"ship", "alignment", &DataHeader::alignment, INT16_MIN, INT16_MAX},
    {"ship", "holds", &DataHeader::curr_holds, INT16_MIN, INT16_MAX},
    {"ship", "psychic_probe", &DataHeader::probe, INT16_MIN, INT16_MAX},
    {"ship", "transwarp", &DataHeader::transwarp, INT16_MIN, INT16_MAX},
    {"ship", "holo_scanner", &DataHeader::holo, INT16_MIN, INT16_MAX},
    {"ship", "density_scanner", &DataHeader::density, INT16_MIN, INT16_MAX},
    {"game", "tw_version", &DataHeader::tw_version, 103, 200},
    {"game", "run_day", &DataHeader::run_day, INT16_MIN, INT16_MAX},
    {"game", "opening_dialogues", &DataHeader::acmd_sent, INT16_MIN, INT16_MAX},
    {"game", "explored_cleared", &DataHeader::sub_explored, 0, 1},
    {"game", "last_probed_sector", &DataHeader::last_probed, 0, INT16_MAX},
    {"game", "nav_haz_threshold", &DataHeader::navhaz, 0, 100},
    {"game", "deploy_fighters", &DataHeader::deploy_numb, 1, 9999},
    {"game", "deploy_type", &DataHeader::deploy_type, 0, 1},
    {"game", "deploy_mode", &DataHeader::deploy_mode, 0, 2},
    {"mapper", "sector", &DataHeader::map_sector, INT16_MIN, INT16_MAX},
    {"mapper", "pass", &DataHeader::map_pass, INT16_MIN, INT16_MAX},
    {"mapper", "root", &DataHeader::map_root, 0, INT16_MAX},
    {"mapper", "furthest", &DataHeader::map_furthest, INT16_MIN, INT16_MAX},
    {"mapper", "distance", &DataHeader::map_distance, INT16_MIN, INT16_MAX},
};
constexpr const char* kGroups[] = {"ship", "game", "mapper"};

// Names of the bits of Switch, and of the kept bits of Switch2 that are not
// the fighter unit.
struct Mark {
  const char* name;
  bool second;  // in Switch2
  uint8_t bit;
};
constexpr Mark kMarks[] = {
    {"explored", false, ExploredSw},     {"busted", false, BustedSw},
    {"inaccessible", false, UnAccessSw}, {"merged", false, MergedSw},
    {"avoided", false, AvoidedSw},       {"lane", false, LaneSw},
    {"accessed", false, AccessedSw},     {"switch-0x80", false, 0x80},
    {"switch2-0x04", true, 0x04},        {"switch2-0x08", true, 0x08},
};
constexpr const char* kUnits[4] = {"", "T", "M", "TM"};
constexpr const char kProducts[] = "eFOECu";

// The members of one object, each after the separator but the first.
class ObjectWriter {
 public:
  ObjectWriter(std::string* out, const char* separator) : out_(out), separator_(separator) {}

  void Number(const char* name, int64_t v) { Name(name)->append(std::to_string(v)); }
  void Text(const char* name, std::string_view v) { AppendJsonString(Name(name), v); }
  void List(const char* name, const int64_t* values, size_t n) {
    std::string* out = Name(name);
    out->push_back('[');
    for (size_t i = 0; i < n; ++i) out->append((i ? ", " : "") + std::to_string(values[i]));
    out->push_back(']');
  }
  // The member's name and ':'; its value is appended to what is returned.
  std::string* Name(const char* name) {
    if (!first_) out_->append(separator_);
    first_ = false;
    AppendJsonString(out_, name);
    out_->append(": ");
    return out_;
  }

 private:
  std::string* out_;
  const char* separator_;
  bool first_ = true;
};

void AppendGroup(std::string* out, const DataHeader& h, const char* group) {
  ObjectWriter w(out, ",\n    ");
  ObjectWriter(out, "").Name(group)->append("{\n    ");
  for (const HeaderField& f : kHeaderFields)
    if (std::strcmp(f.group, group) == 0) w.Number(f.name, h.*f.field);
  if (std::strcmp(group, "game") == 0) {
    w.Number("sessions", h.sessions);
    const int64_t lanes[4] = {h.lane_list[0], h.lane_list[1], h.lane_list[2], h.lane_list[3]};
    w.List("lanes", lanes, 4);
  }
  if (std::strcmp(group, "ship") == 0) {
    const char letter = std::strchr(kProducts, h.product_letter) && h.product_letter != '\0'
                            ? h.product_letter
                            : 'u';
    w.Text("product", std::string_view(&letter, 1));
  }
  out->append("\n  },\n  ");
}

void AppendSector(std::string* out, int n, const DataRecord& r) {
  out->append("    {");
  ObjectWriter w(out, ", ");
  w.Number("sector", n);
  w.Text("port", r.port_type);
  w.Text("percent", r.percentage);
  const int64_t q[3] = {r.quantities[0], r.quantities[1], r.quantities[2]};
  w.List("quantities", q, 3);
  int64_t warps[MaxWarps];
  size_t count = 0;
  for (int i = 0; i < MaxWarps; ++i) {
    warps[i] = r.warps[i];
    if (r.warps[i] != 0) count = static_cast<size_t>(i) + 1;
  }
  w.List("warps", warps, count);
  w.Number("fighters", r.fighters);
  w.Text("fighter_unit", kUnits[r.sw2 & 3]);
  w.Text("notation", r.notation);
  w.Number("rob_day", r.rob_day);
  std::string* marks = w.Name("marks");
  marks->push_back('[');
  bool first = true;
  for (const Mark& m : kMarks) {
    if (!((m.second ? r.sw2 : r.sw) & m.bit)) continue;
    if (!first) marks->append(", ");
    first = false;
    AppendJsonString(marks, m.name);
  }
  marks->append("]}");
}

// ---- reading ---------------------------------------------------------------

using Type = JsonValue::Type;

// Reads members of the document into an image; the first problem wins.
class DocumentReader {
 public:
  explicit DocumentReader(std::string* problem) : problem_(problem) {}

  bool Fail(const JsonValue& at, const std::string& where, const std::string& what) {
    *problem_ = "line " + std::to_string(at.line) + ": " + where + ": " + what;
    return false;
  }

  // v is an object with exactly the members names.
  bool Members(const JsonValue& v, const std::string& where,
               const std::vector<std::string_view>& names) {
    if (v.type != Type::kObject) return Fail(v, where, "an object expected");
    for (const auto& [key, value] : v.members) {
      bool known = false;
      for (std::string_view n : names) known = known || key == n;
      if (!known) return Fail(value, where, "unknown member \"" + key + "\"");
    }
    for (std::string_view n : names)
      if (!v.Find(n)) return Fail(v, where, "member \"" + std::string(n) + "\" missing");
    return true;
  }

  bool Int(const JsonValue& v, const std::string& where, int64_t lo, int64_t hi, int64_t* out) {
    if (v.type != Type::kNumber) return Fail(v, where, "a number expected");
    if (v.number < lo || v.number > hi)
      return Fail(v, where,
                  std::to_string(v.number) + " is outside " + std::to_string(lo) + " to " +
                      std::to_string(hi));
    *out = v.number;
    return true;
  }

  bool Text(const JsonValue& v, const std::string& where, size_t min, size_t max,
            std::string* out) {
    if (v.type != Type::kString) return Fail(v, where, "a string expected");
    if (v.text.size() < min || v.text.size() > max)
      return Fail(v, where,
                  min == max ? std::to_string(min) + " characters expected"
                             : "at most " + std::to_string(max) + " characters expected");
    *out = v.text;
    return true;
  }

  bool Three(const JsonValue& v, const std::string& where, char* field) {
    std::string s;
    if (!Text(v, where, 3, 3, &s)) return false;
    std::memcpy(field, s.c_str(), 4);
    return true;
  }

  bool Header(const JsonValue& doc, DataHeader* h) {
    for (const char* group : kGroups) {
      const JsonValue& g = *doc.Find(group);
      if (!Members(g, group, GroupNames(group))) return false;
      for (const HeaderField& f : kHeaderFields) {
        if (std::strcmp(f.group, group) != 0) continue;
        int64_t v;
        if (!Int(*g.Find(f.name), std::string(group) + " " + f.name, f.lo, f.hi, &v)) return false;
        h->*f.field = static_cast<int16_t>(v);
      }
    }
    const JsonValue& game = *doc.Find("game");
    int64_t v;
    if (!Int(*game.Find("sessions"), "game sessions", INT32_MIN, INT32_MAX, &v)) return false;
    h->sessions = static_cast<int32_t>(v);
    const JsonValue& lanes = *game.Find("lanes");
    if (lanes.type != Type::kArray || lanes.items.size() != 4)
      return Fail(lanes, "game lanes", "a list of four sector numbers expected");
    for (int i = 0; i < 4; ++i) {
      if (!Int(lanes.items[i], "game lanes", 0, h->num_sectors, &v)) return false;
      h->lane_list[i] = static_cast<int16_t>(v);
    }
    h->has_lanes = true;
    std::string product;
    const JsonValue& p = *doc.Find("ship")->Find("product");
    if (!Text(p, "ship product", 1, 1, &product)) return false;
    if (!std::strchr(kProducts, product[0]))
      return Fail(p, "ship product", "one of e, F, O, E, C, u expected");
    h->product_letter = product[0];
    return true;
  }

  bool Sector(const JsonValue& v, int n, int16_t num_sectors, DataRecord* r) {
    const std::string where = "sector " + std::to_string(n);
    if (!Members(v, where,
                 {"sector", "port", "percent", "quantities", "warps", "fighters", "fighter_unit",
                  "notation", "rob_day", "marks"}))
      return false;
    int64_t x;
    if (!Int(*v.Find("sector"), where, n, n, &x)) return false;
    if (!Three(*v.Find("port"), where + " port", r->port_type)) return false;
    if (ClassIndex(r->port_type) < 0)
      return Fail(*v.Find("port"), where + " port", "not a port class");
    if (!Three(*v.Find("percent"), where + " percent", r->percentage) ||
        !Three(*v.Find("notation"), where + " notation", r->notation))
      return false;
    if (!Numbers(*v.Find("quantities"), where + " quantities", 3, 3, 0, 65535, r->quantities) ||
        !Numbers(*v.Find("warps"), where + " warps", 0, MaxWarps, 0, num_sectors, r->warps))
      return false;
    if (!Int(*v.Find("fighters"), where + " fighters", 0, 65535, &x)) return false;
    r->fighters = static_cast<uint16_t>(x);
    if (!Int(*v.Find("rob_day"), where + " rob_day", INT16_MIN, INT16_MAX, &x)) return false;
    r->rob_day = static_cast<int16_t>(x);
    const JsonValue& unit = *v.Find("fighter_unit");
    std::string u;
    if (!Text(unit, where + " fighter_unit", 0, 2, &u)) return false;
    const auto* at =
        std::find_if(std::begin(kUnits), std::end(kUnits), [&](const char* k) { return u == k; });
    if (at == std::end(kUnits)) return Fail(unit, where + " fighter_unit", "\"\", T, M or TM");
    r->sw2 = static_cast<uint8_t>(at - std::begin(kUnits));
    return Marks(*v.Find("marks"), where + " marks", r);
  }

 private:
  // The members of a group: its header fields, then those given apart.
  static std::vector<std::string_view> GroupNames(const char* group) {
    std::vector<std::string_view> names;
    for (const HeaderField& f : kHeaderFields)
      if (std::strcmp(f.group, group) == 0) names.push_back(f.name);
    if (std::strcmp(group, "ship") == 0) names.push_back("product");
    if (std::strcmp(group, "game") == 0) names.insert(names.end(), {"sessions", "lanes"});
    return names;
  }

  template <typename T>
  bool Numbers(const JsonValue& v, const std::string& where, size_t min, size_t max, int64_t lo,
               int64_t hi, T* out) {
    if (v.type != Type::kArray || v.items.size() < min || v.items.size() > max)
      return Fail(v, where,
                  min == max ? "a list of " + std::to_string(min) + " numbers expected"
                             : "a list of at most " + std::to_string(max) + " numbers expected");
    for (size_t i = 0; i < v.items.size(); ++i) {
      int64_t x;
      if (!Int(v.items[i], where, lo, hi, &x)) return false;
      out[i] = static_cast<T>(x);
    }
    return true;
  }

  bool Marks(const JsonValue& v, const std::string& where, DataRecord* r) {
    if (v.type != Type::kArray) return Fail(v, where, "a list of names expected");
    for (const JsonValue& item : v.items) {
      const Mark* found = nullptr;
      for (const Mark& m : kMarks)
        if (item.type == Type::kString && item.text == m.name) found = &m;
      if (!found) return Fail(item, where, "not the name of a mark");
      uint8_t& bits = found->second ? r->sw2 : r->sw;
      bits |= found->bit;
    }
    return true;
  }

  std::string* problem_;
};

bool ReadDocument(const JsonValue& doc, DataFileImage* image, std::string* problem) {
  DocumentReader in(problem);
  // What the document is comes first: another format or version is told so.
  if (doc.type != Type::kObject) return in.Fail(doc, "the document", "an object expected");
  const JsonValue* format = doc.Find("format");
  if (!format || format->type != Type::kString || format->text != kFormat)
    return in.Fail(format ? *format : doc, "format", std::string("\"") + kFormat + "\" expected");
  int64_t v;
  const JsonValue* version = doc.Find("version");
  if (!version) return in.Fail(doc, "the document", "member \"version\" missing");
  if (!in.Int(*version, "version", kFormatVersion, kFormatVersion, &v)) return false;
  if (!in.Members(doc, "the document",
                  {"format", "version", "num_sectors", "save_level", "ship", "game", "mapper",
                   "sectors", "notes"}))
    return false;
  DataHeader& h = image->header;
  h = DataHeader{};
  if (!in.Int(*doc.Find("num_sectors"), "num_sectors", 1, kMaxUniverse, &v)) return false;
  h.num_sectors = static_cast<int16_t>(v);
  if (!in.Int(*doc.Find("save_level"), "save_level", 0, 3, &v)) return false;
  h.save_level = static_cast<int16_t>(v);
  if (!in.Header(doc, &h)) return false;
  const JsonValue& sectors = *doc.Find("sectors");
  if (sectors.type != Type::kArray || sectors.items.size() != static_cast<size_t>(h.num_sectors))
    return in.Fail(sectors, "sectors",
                   "a list of " + std::to_string(h.num_sectors) + " sectors expected");
  image->records.assign(h.num_sectors, DataRecord{});
  for (int n = 1; n <= h.num_sectors; ++n)
    if (!in.Sector(sectors.items[n - 1], n, h.num_sectors, &image->records[n - 1])) return false;
  const JsonValue& notes = *doc.Find("notes");
  const size_t lines = static_cast<size_t>(NoteLinesFor(h.num_sectors));
  if (notes.type != Type::kArray || notes.items.size() != lines)
    return in.Fail(notes, "notes", "a list of " + std::to_string(lines) + " lines expected");
  image->notes.assign(lines * kNoteChars, ' ');
  for (size_t i = 0; i < lines; ++i) {
    std::string line;
    if (!in.Text(notes.items[i], "notes", 0, kNoteChars, &line)) return false;
    std::memcpy(&image->notes[i * kNoteChars], line.data(), line.size());
  }
  return true;
}

// The first field of the image that reads back otherwise, or "".
std::string Difference(const DataFileImage& want, const DataFileImage& got) {
  const DataHeader &a = want.header, &b = got.header;
  for (const HeaderField& f : kHeaderFields)
    if (a.*f.field != b.*f.field) return std::string(f.group) + " " + f.name;
  if (a.sessions != b.sessions) return "game sessions";
  if (std::memcmp(a.lane_list, b.lane_list, sizeof a.lane_list) != 0) return "game lanes";
  if (a.product_letter != b.product_letter) return "ship product";
  if (a.save_level != b.save_level || a.num_sectors != b.num_sectors) return "the saving level";
  for (size_t i = 0; i < want.records.size(); ++i) {
    const DataRecord &r = want.records[i], &s = got.records[i];
    const std::string sector = "sector " + std::to_string(i + 1) + " ";
    if (std::strcmp(r.port_type, s.port_type) != 0) return sector + "port";
    if (std::strcmp(r.notation, s.notation) != 0) return sector + "notation";
    if (std::strcmp(r.percentage, s.percentage) != 0) return sector + "percent";
    if (r.sw != s.sw || r.sw2 != s.sw2) return sector + "marks";
    if (r.rob_day != s.rob_day) return sector + "rob_day";
    if (r.fighters != s.fighters) return sector + "fighters";
    if (std::memcmp(r.quantities, s.quantities, sizeof r.quantities) != 0)
      return sector + "quantities";
    if (std::memcmp(r.warps, s.warps, sizeof r.warps) != 0) return sector + "warps";
  }
  if (want.notes != got.notes) return "notes";
  return "";
}

}  // namespace

std::string FormatDatabaseJson(const DataFileImage& image) {
  const DataHeader& h = image.header;
  std::string out = "{\n  ";
  ObjectWriter top(&out, ",\n  ");
  top.Text("format", kFormat);
  top.Number("version", kFormatVersion);
  top.Number("num_sectors", h.num_sectors);
  top.Number("save_level", h.save_level);
  out.append(",\n  ");
  for (const char* group : kGroups) AppendGroup(&out, h, group);
  ObjectWriter(&out, "").Name("sectors")->append("[\n");
  for (size_t i = 0; i < image.records.size(); ++i) {
    AppendSector(&out, static_cast<int>(i) + 1, image.records[i]);
    out.append(i + 1 < image.records.size() ? ",\n" : "\n");
  }
  out.append("  ],\n  ");
  ObjectWriter(&out, "").Name("notes")->append("[\n");
  const size_t lines = image.notes.size() / kNoteChars;
  for (size_t i = 0; i < lines; ++i) {
    std::string_view line(&image.notes[i * kNoteChars], kNoteChars);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    out.append("    ");
    AppendJsonString(&out, line);
    out.append(i + 1 < lines ? ",\n" : "\n");
  }
  out.append("  ]\n}\n");
  return out;
}

bool ParseDatabaseJson(std::string_view text, DataFileImage* image, std::string* problem) {
  JsonValue doc;
  if (!ParseJson(text, &doc, problem)) return false;
  *image = DataFileImage{};
  return ReadDocument(doc, image, problem);
}

bool ImageOfDatabase(DataFileImage* image, std::string* bytes, std::string* problem) {
  // The sector a save writes (as SaveDataFile takes it).
  if (CurrSector == 0 || FinishSector != 0) CurrSector = FinishSector;
  *bytes = FormatDataFile();
  const std::vector<uint8_t> raw(bytes->begin(), bytes->end());
  *image = DataFileImage{};
  if (ParseDataFile(raw, image, problem) == DataFileError::kNone) return true;
  if (problem->empty())
    *problem = "a warp to " + std::to_string(image->bad_warp) + " in sector " +
               std::to_string(image->bad_sector);
  return false;
}

bool ExportJsonFile(const std::string& from, const std::string& to, DatabaseError* error) {
  switch (LoadDataFileFrom(from, error)) {
    case ReadResult::kMissing:
      *error = {DatabaseError::Kind::kFile, "There is no data file " + from + "."};
      return false;
    case ReadResult::kError:
      return false;
    case ReadResult::kOk:
      break;
  }
  DataFileImage image;
  std::string bytes, why;
  if (!ImageOfDatabase(&image, &bytes, &why) ||
      !WriteFileAtomically(to, FormatDatabaseJson(image), &why)) {
    *error = {DatabaseError::Kind::kFile, "Unable to export to " + to + ": " + why + "."};
    return false;
  }
  return true;
}

bool ImportJsonFile(const std::string& from, const std::string& to, DatabaseError* error) {
  std::vector<uint8_t> text;
  std::string why;
  if (ReadFileBytes(from, &text, &why) != ReadResult::kOk) {
    *error = {DatabaseError::Kind::kFile, "Unable to read " + from + ": " +
                                              (why.empty() ? "there is no such file" : why) + "."};
    return false;
  }
  DataFileImage wanted, got;
  std::string bytes;
  const std::string_view doc(reinterpret_cast<const char*>(text.data()), text.size());
  if (!ParseDatabaseJson(doc, &wanted, &why)) {
    *error = {DatabaseError::Kind::kFile, from + " is refused: " + why + ". Nothing was written."};
    return false;
  }
  if (!InstallDataFileImage(wanted, error)) return false;
  if (!ImageOfDatabase(&got, &bytes, &why)) {
    *error = {DatabaseError::Kind::kFile, from + " is refused: " + why + ". Nothing was written."};
    return false;
  }
  if (std::string field = Difference(wanted, got); !field.empty()) {
    *error = {DatabaseError::Kind::kFile, from + " is refused: " + field +
                                              " would not read back as given. Nothing was "
                                              "written."};
    return false;
  }
  if (WriteFileAtomically(to, bytes, &why)) return true;
  *error = {DatabaseError::Kind::kFile, "Unable to write " + to + ": " + why + "."};
  return false;
}

}  // namespace qv
