// Interrogation-mode listing lines, read by their separators.
#include "database/listing_lines.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace qv {

void SkipListingBlanks(std::string_view s, size_t* pos) {
  while (*pos < s.size() && (s[*pos] == ' ' || s[*pos] == '\t')) ++(*pos);
}

bool ReadListingNumber(std::string_view s, size_t* pos, long* out, int max_digits) {
  size_t i = *pos;
  long value = 0;
  int digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    if (++digits > max_digits) return false;
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (digits == 0) return false;
  *pos = i;
  *out = value;
  return true;
}

bool ParseWarpLine(std::string_view line, WarpLine* out) {
  WarpLine w;
  size_t pos = 0;
  long n = 0;
  SkipListingBlanks(line, &pos);
  if (!ReadListingNumber(line, &pos, &n) || !IsSector(static_cast<int>(n))) return false;
  w.sector = static_cast<int16_t>(n);
  for (;;) {
    const size_t before = pos;
    SkipListingBlanks(line, &pos);
    if (pos == line.size()) break;
    if (pos == before || !ReadListingNumber(line, &pos, &n)) return false;
    if (IsSector(static_cast<int>(n)) && w.count < MaxWarps)
      w.warps[w.count++] = static_cast<int16_t>(n);
    else
      ++w.dropped;
  }
  if (w.count == 0) return false;
  *out = w;
  return true;
}

// "  2 - 2520 100%    850 100% - 2380 100%": the sector, then per product an
// optional '-' (the port buys it), the quantity and the percentage.
bool ParsePortLine(std::string_view line, PortLine* out) {
  PortLine p;
  size_t pos = 0;
  long n = 0;
  SkipListingBlanks(line, &pos);
  if (!ReadListingNumber(line, &pos, &n) || !IsSector(static_cast<int>(n))) return false;
  p.sector = static_cast<int16_t>(n);
  for (int k = 0; k < 3; ++k) {
    size_t before = pos;
    SkipListingBlanks(line, &pos);
    if (pos == before) return false;
    if (pos < line.size() && line[pos] == '-') {
      p.buys[k] = true;
      ++pos;
      SkipListingBlanks(line, &pos);
    }
    long quantity = 0, percent = 0;
    if (!ReadListingNumber(line, &pos, &quantity) || quantity > 65535) return false;
    before = pos;
    SkipListingBlanks(line, &pos);
    if (pos == before || !ReadListingNumber(line, &pos, &percent, 3) || percent > 100) return false;
    if (pos >= line.size() || line[pos] != '%') return false;
    ++pos;
    p.quantity[k] = static_cast<uint16_t>(quantity);
    p.percent[k] = static_cast<int16_t>(percent);
  }
  SkipListingBlanks(line, &pos);
  if (pos != line.size()) return false;
  *out = p;
  return true;
}

void StoreWarps(int16_t n, const int16_t* warps, int16_t count) {
  for (int16_t i = 0; i < MaxWarps; ++i) Sectora[n].WarpTo[i] = i < count ? warps[i] : 0;
}

void StorePortLine(const PortLine& p, bool set_class) {
  SECTORS& s = Sectors[p.sector];
  const bool special = std::strcmp(s.PortType, "000") == 0 || std::strcmp(s.PortType, "999") == 0;
  if (set_class && !special) {
    for (int k = 0; k < 3; ++k) s.PortType[k] = p.buys[k] ? 'B' : 'S';
    s.PortType[3] = '\0';
  }
  for (int k = 0; k < 3; ++k) {
    s.Percentage[k] = static_cast<char>('0' + p.percent[k] / 10);
    Sectora[p.sector].Quantities[k] = p.quantity[k];
  }
}

std::string FormatWarpLine(int16_t sector, const int16_t* warps, int16_t count, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*d", width, sector);
  std::string out = buf;
  for (int16_t i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, " %*d", width, warps[i]);
    out += buf;
  }
  return out;
}

std::string FormatPortLine(const PortLine& p, int width) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%*d", width, p.sector);
  std::string out = buf;
  for (int k = 0; k < 3; ++k) {
    std::snprintf(buf, sizeof buf, " %c%5u %3d%%", p.buys[k] ? '-' : ' ', unsigned{p.quantity[k]},
                  p.percent[k]);
    out += buf;
  }
  return out;
}

}  // namespace qv
