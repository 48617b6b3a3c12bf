#include "database/listing_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "database/exchange_json.h"
#include "database/sectors.h"
#include "platform/file_io.h"

namespace qv {

namespace {

using Kind = DatabaseError::Kind;
constexpr size_t kRefusalsShown = 10;

int NumberWidth(int16_t num_sectors) {
  return std::max(4, static_cast<int>(std::to_string(num_sectors).size()));
}

int16_t PercentOf(char code) {
  if (code >= '0' && code <= ':') return static_cast<int16_t>((code - '0') * 10);
  return 0;
}

// The leading number of a line, or -1.
long LeadingNumber(std::string_view line) {
  size_t pos = 0;
  long n = -1;
  SkipListingBlanks(line, &pos);
  return ReadListingNumber(line, &pos, &n) ? n : -1;
}

// How many numbers separated by blanks the line is, or -1 when it is
// anything else.
int NumbersOnly(std::string_view line) {
  size_t pos = 0;
  int count = 0;
  for (long n = 0;; ++count) {
    SkipListingBlanks(line, &pos);
    if (pos == line.size()) return count;
    if (!ReadListingNumber(line, &pos, &n) ||
        (pos < line.size() && line[pos] != ' ' && line[pos] != '\t'))
      return -1;
  }
}

// Why a line that is no listing line was refused.
std::string RefusalOf(std::string_view line, bool port) {
  const long n = LeadingNumber(line);
  if (n >= 0 && !IsSector(static_cast<int>(n)))
    return "sector " + std::to_string(n) + " is outside 1 to " + std::to_string(NumSectors);
  if (port) return "not a port line";
  const int numbers = NumbersOnly(line);
  if (numbers == 1) return "a sector without warps";
  if (numbers > 1) return "a warp outside 1 to " + std::to_string(NumSectors);
  return "not a warp line";
}

std::string ReadFailure(const std::string& path, const std::string& why) {
  return "Unable to read " + path + ": " + (why.empty() ? "there is no such file" : why) + ".";
}

bool LoadInto(const std::string& path, DatabaseError* error) {
  switch (LoadDataFileFrom(path, error)) {
    case ReadResult::kMissing:
      *error = {Kind::kFile, "There is no data file " + path + "."};
      return false;
    case ReadResult::kError:
      return false;
    case ReadResult::kOk:
      return true;
  }
  return false;
}

}  // namespace

std::string FormatListings(const DataFileImage& image) {
  const int width = NumberWidth(image.header.num_sectors);
  std::string out;
  for (size_t i = 0; i < image.records.size(); ++i) {
    const DataRecord& r = image.records[i];
    int16_t count = 0;
    while (count < MaxWarps && r.warps[count] > 0) ++count;
    if (count > 0)
      out += FormatWarpLine(static_cast<int16_t>(i + 1), r.warps, count, width) + "\r\n";
  }
  out += "\r\n";
  for (size_t i = 0; i < image.records.size(); ++i) {
    const DataRecord& r = image.records[i];
    const int16_t k = ClassIndex(r.port_type);
    if (k < 1 || k > 8) continue;
    PortLine p;
    p.sector = static_cast<int16_t>(i + 1);
    for (int j = 0; j < 3; ++j) {
      p.buys[j] = r.port_type[j] == 'B';
      p.quantity[j] = r.quantities[j];
      p.percent[j] = PercentOf(r.percentage[j]);
    }
    out += FormatPortLine(p, width) + "\r\n";
  }
  return out;
}

bool ReadListingFile(std::string_view text, ListingFile* out) {
  *out = ListingFile{};
  std::vector<bool> warped(static_cast<size_t>(NumSectors) + 1), ported(warped);
  int number = 0;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines, and the interrogation prompt between the two listings.
    if (line.find_first_not_of(" \t:") == std::string_view::npos &&
        std::count(line.begin(), line.end(), ':') <= 1)
      continue;
    const bool port = line.find('%') != std::string_view::npos;
    std::string why;
    int16_t sector = 0;
    if (port) {
      PortLine p;
      if (!ParsePortLine(line, &p)) {
        why = RefusalOf(line, true);
      } else if (ported[p.sector]) {
        why = "sector " + std::to_string(p.sector) + " is in the port listing twice";
      } else {
        out->ports.push_back(p);
        sector = p.sector;
      }
      if (sector) ported[sector] = true;
    } else {
      WarpLine w;
      if (!ParseWarpLine(line, &w)) {
        why = RefusalOf(line, false);
      } else if (w.dropped > 0) {
        why = w.count + w.dropped > MaxWarps ? "more than seven warps"
                                             : "a warp outside 1 to " + std::to_string(NumSectors);
      } else if (warped[w.sector]) {
        why = "sector " + std::to_string(w.sector) + " is in the warp listing twice";
      } else {
        out->warps.push_back(w);
        sector = w.sector;
      }
      if (sector) warped[sector] = true;
    }
    if (!why.empty()) out->refused.push_back("line " + std::to_string(number) + ": " + why);
  }
  return out->refused.empty();
}

int16_t MergeListing(const ListingFile& listing) {
  std::vector<bool> taken(static_cast<size_t>(NumSectors) + 1, false);
  auto take = [&](int16_t n) {
    if (taken[n]) return true;
    if (std::strcmp(Sectors[n].PortType, "une") != 0) return false;
    taken[n] = true;
    Sectors[n].Switch |= MergedSw | ExploredSw;
    return true;
  };
  for (const PortLine& p : listing.ports)
    if (take(p.sector)) StorePortLine(p, true);
  for (const WarpLine& w : listing.warps) {
    if (!take(w.sector)) continue;
    StoreWarps(w.sector, w.warps, w.count);
    if (std::strcmp(Sectors[w.sector].PortType, "une") == 0)
      std::memcpy(Sectors[w.sector].PortType, "emt", 4);
  }
  return static_cast<int16_t>(std::count(taken.begin(), taken.end(), true));
}

bool ExportListingFile(const std::string& from, const std::string& to, DatabaseError* error) {
  if (!LoadInto(from, error)) return false;
  DataFileImage image;
  std::string bytes, why;
  if (!ImageOfDatabase(&image, &bytes, &why) ||
      !WriteFileAtomically(to, FormatListings(image), &why)) {
    *error = {Kind::kFile, "Unable to export to " + to + ": " + why + "."};
    return false;
  }
  return true;
}

bool IsListingFile(const std::string& path) {
  std::string end = path.substr(path.size() >= 4 ? path.size() - 4 : 0);
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (end == ".QVN") return false;
  std::vector<uint8_t> head;
  std::string why;
  if (ReadFileBytes(path, &head, &why, 16) != ReadResult::kOk) return false;
  ByteReader in(head);
  std::string mark;
  return !in.ReadWord(5, &mark) || mark != "QVN";
}

bool MergeListingFile(const std::string& path, int16_t* merged, DatabaseError* error) {
  *merged = 0;
  std::vector<uint8_t> text;
  std::string why;
  if (ReadFileBytes(path, &text, &why) != ReadResult::kOk) {
    *error = {Kind::kFile, ReadFailure(path, why)};
    return false;
  }
  ListingFile listing;
  if (!ReadListingFile({reinterpret_cast<const char*>(text.data()), text.size()}, &listing)) {
    std::string lines;
    for (size_t i = 0; i < listing.refused.size() && i < kRefusalsShown; ++i)
      lines += "\n  " + listing.refused[i];
    if (listing.refused.size() > kRefusalsShown)
      lines += "\n  and " + std::to_string(listing.refused.size() - kRefusalsShown) + " more";
    *error = {Kind::kFile, path + ": " + std::to_string(listing.refused.size()) +
                               " line(s) refused; nothing was imported." + lines};
    return false;
  }
  *merged = MergeListing(listing);
  return true;
}

bool ImportListingFile(const std::string& from, const std::string& into, int16_t* merged,
                       DatabaseError* error) {
  *merged = 0;
  int16_t count = 0;
  if (!LoadInto(into, error) || !MergeListingFile(from, &count, error)) return false;
  DataFileImage image;
  std::string bytes, why;
  if (!ImageOfDatabase(&image, &bytes, &why) || !WriteFileAtomically(into, bytes, &why)) {
    *error = {Kind::kFile, "Unable to save " + into + ": " + why + "."};
    return false;
  }
  *merged = count;
  return true;
}

}  // namespace qv
