#include "sim/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "sim/terminal.h"

namespace qv::sim {

namespace {

constexpr const char* kMagic = "twgame-state";
constexpr int kFormat = 1;

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    char c = s[++i];
    out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
  }
  return out;
}

std::string List(const std::vector<int16_t>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

std::string Marks(const std::vector<uint8_t>& marks) {
  std::vector<int16_t> v;
  for (size_t i = 1; i < marks.size(); ++i) {
    if (marks[i]) v.push_back(static_cast<int16_t>(i));
  }
  return List(v);
}

struct Record {
  std::vector<std::string> f;
};

class Writer {
 public:
  template <typename... T>
  void Put(const char* tag, const T&... fields) {
    out_ << tag;
    ((out_ << '\t' << Field(fields)), ...);
    out_ << '\n';
  }
  std::string str() const { return out_.str(); }

 private:
  static std::string Field(const std::string& s) { return Escape(s); }
  static std::string Field(const char* s) { return Escape(s); }
  template <typename N>
  static std::string Field(N n) {
    return std::to_string(n);
  }
  std::ostringstream out_;
};

// Reads the records back with range checks; the first failure is kept.
class Reader {
 public:
  explicit Reader(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      Record r;
      size_t start = 0;
      for (;;) {
        size_t tab = line.find('\t', start);
        r.f.push_back(Unescape(line.substr(start, tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      records_.push_back(std::move(r));
    }
  }
  const std::vector<Record>& records() const { return records_; }

  bool Fail(size_t line, const std::string& why) {
    if (error_.empty()) error_ = "line " + std::to_string(line + 1) + ": " + why;
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  std::vector<Record> records_;
  std::string error_;
};

bool Num(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool NumList(const std::string& s, int64_t lo, int64_t hi, std::vector<int16_t>* out) {
  out->clear();
  if (s.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    int64_t v;
    if (!Num(s.substr(start, comma - start), lo, hi, &v)) return false;
    out->push_back(static_cast<int16_t>(v));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

std::string SerializeState(const GameState& s) {
  const Universe& u = s.universe;
  Writer w;
  w.Put(kMagic, kFormat);
  w.Put("universe", static_cast<int64_t>(u.seed), u.size, u.stardock, u.class0[0], u.class0[1],
        u.class0[2]);
  for (const std::string& r : u.regions) w.Put("region", r);
  for (int n = 1; n <= u.size; ++n) {
    const Sector& sec = u.at(n);
    w.Put("sector", n, sec.region, sec.navhaz, sec.beacon, List(sec.warps));
    const Port& p = sec.port;
    if (p.exists()) {
      w.Put("port", n, p.port_class, p.name, p.capacity[0], p.capacity[1], p.capacity[2],
            p.quantity[0], p.quantity[1], p.quantity[2], p.price_permille[0], p.price_permille[1],
            p.price_permille[2], p.docked_before ? 1 : 0, p.trades);
    }
    for (size_t i = 0; i < sec.planets.size(); ++i) {
      const Planet& pl = sec.planets[i];
      w.Put("planet", n, std::string(1, pl.planet_class), pl.name);
      // The colony, for a planet that has one (older files have none).
      if (pl.owned || pl.citadel || pl.shields || pl.colonists != decltype(pl.colonists){} ||
          pl.product != decltype(pl.product){}) {
        w.Put("colony", n, static_cast<int64_t>(i), int{pl.owned}, pl.colonists[0], pl.colonists[1],
              pl.colonists[2], pl.product[0], pl.product[1], pl.product[2], pl.citadel, pl.shields);
      }
    }
  }
  const Player& pl = s.player;
  w.Put("player", pl.name, pl.experience, pl.alignment, pl.credits, pl.turns, pl.turns_per_day,
        pl.sector, pl.corp);
  const Ship& sh = s.ship;
  w.Put("ship", sh.name, sh.make, sh.holds, sh.cargo[0], sh.cargo[1], sh.cargo[2], sh.cargo[3],
        sh.fighters, int{sh.psychic_probe}, int{sh.holo_scanner}, int{sh.density_scanner},
        int{sh.transwarp}, sh.turns_per_warp, sh.ported, sh.built);
  w.Put("probes", sh.probes);
  w.Put("shields", sh.shields);
  w.Put("disruptors", sh.disruptors);
  for (const auto& [sector, count] : s.mines) w.Put("mines", sector, count);
  for (const auto& [sector, credits] : s.port_credits) w.Put("port_credits", sector, credits);
  w.Put("busts", List(s.busts));
  w.Put("explored", Marks(s.explored));
  w.Put("avoided", Marks(s.avoided));
  w.Put("scanned", Marks(s.scanned));
  for (const auto& [sector, d] : s.fighters) {
    w.Put("fighters", sector, d.count, int{d.corp}, static_cast<int>(d.mode), d.tolls);
  }
  for (const auto& [sector, e] : s.enemies) w.Put("enemy", sector, e.count, e.mode, e.owner);
  for (const std::string& a : s.announcements) w.Put("announcement", a);
  for (const LogEntry& e : s.log) w.Put("log", e.when, e.text);
  w.Put("time", s.created, s.initial_age, s.last_day);
  w.Put("end");
  return w.str();
}

std::optional<GameState> ParseState(const std::string& text, std::string* error) {
  Reader rd(text);
  const auto& recs = rd.records();
  GameState s;
  Universe& u = s.universe;
  bool ended = false, have_player = false, have_ship = false, have_time = false;
  int size = 0;
  // Sectors that have their record, and those with a port record.
  std::vector<uint8_t> have_sector, have_port;
  auto fail = [&](size_t i, const std::string& why) { return rd.Fail(i, why); };

  if (recs.empty() || recs[0].f.size() != 2 || recs[0].f[0] != kMagic) {
    *error = "not a twgame state file";
    return std::nullopt;
  }
  if (recs[0].f[1] != std::to_string(kFormat)) {
    *error = "state file format " + recs[0].f[1] + " is not known";
    return std::nullopt;
  }
  auto sector_no = [&](const std::string& f, int64_t* out) { return Num(f, 1, size, out); };

  using Handler = std::function<bool(size_t, const std::vector<std::string>&)>;
  std::map<std::string, std::pair<size_t, Handler>> handlers = {
      {"universe",
       {7,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t seed, n, dock, c0, c1, c2;
          if (!Num(f[1], 0, INT64_MAX, &seed) || !Num(f[2], kMinSectors, kMaxSectors, &n)) {
            return fail(i, "bad universe");
          }
          size = static_cast<int>(n);
          if (!sector_no(f[3], &dock) || !sector_no(f[4], &c0) || !sector_no(f[5], &c1) ||
              !sector_no(f[6], &c2)) {
            return fail(i, "bad special sectors");
          }
          u.seed = static_cast<uint64_t>(seed);
          u.size = static_cast<int16_t>(n);
          u.stardock = static_cast<int16_t>(dock);
          u.class0 = {static_cast<int16_t>(c0), static_cast<int16_t>(c1), static_cast<int16_t>(c2)};
          u.sectors.assign(size + 1, Sector{});
          s.explored.assign(size + 1, 0);
          s.avoided.assign(size + 1, 0);
          s.scanned.assign(size + 1, 0);
          have_sector.assign(size + 1, 0);
          have_port.assign(size + 1, 0);
          return true;
        }}},
      {"region",
       {2,
        [&](size_t, const std::vector<std::string>& f) {
          u.regions.push_back(f[1]);
          return true;
        }}},
      {"sector",
       {6,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n, region, navhaz;
          std::vector<int16_t> warps;
          if (!size || !sector_no(f[1], &n)) return fail(i, "sector out of range");
          if (!Num(f[2], 0, static_cast<int64_t>(u.regions.size()) - 1, &region) ||
              !Num(f[3], 0, 100, &navhaz) || !NumList(f[5], 1, size, &warps) ||
              warps.size() > static_cast<size_t>(kMaxWarps)) {
            return fail(i, "bad sector record");
          }
          if (have_sector[n]++) return fail(i, "sector " + std::to_string(n) + " twice");
          Sector& sec = u.at(static_cast<int>(n));
          sec.region = static_cast<int16_t>(region);
          sec.navhaz = static_cast<int16_t>(navhaz);
          sec.beacon = f[4];
          sec.warps = warps;
          return true;
        }}},
      {"port",
       {15,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n, cls, v[11];
          if (!size || !sector_no(f[1], &n) || !Num(f[2], 0, 9, &cls)) return fail(i, "bad port");
          for (int k = 0; k < 6; ++k) {
            if (!Num(f[4 + k], 0, 999999, &v[k])) return fail(i, "bad port quantities");
          }
          for (int k = 6; k < 9; ++k) {
            if (!Num(f[4 + k], 0, 5000, &v[k])) return fail(i, "bad port prices");
          }
          if (!Num(f[13], 0, 1, &v[9]) || !Num(f[14], 0, INT32_MAX, &v[10])) {
            return fail(i, "bad port record");
          }
          if (have_port[n]++) return fail(i, "port of sector " + std::to_string(n) + " twice");
          Port& p = u.at(static_cast<int>(n)).port;
          p.port_class = static_cast<int16_t>(cls);
          p.name = f[3];
          for (int k = 0; k < kProducts; ++k) {
            p.capacity[k] = static_cast<int32_t>(v[k]);
            p.quantity[k] = static_cast<int32_t>(std::min(v[3 + k], v[k]));
            p.price_permille[k] = static_cast<int16_t>(v[6 + k]);
          }
          p.docked_before = v[9] != 0;
          p.trades = static_cast<int32_t>(v[10]);
          return true;
        }}},
      {"planet",
       {4,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n;
          if (!size || !sector_no(f[1], &n) || f[2].size() != 1) return fail(i, "bad planet");
          u.at(static_cast<int>(n)).planets.push_back({f[2][0], f[3]});
          return true;
        }}},
      {"colony",
       {12,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n, index, v[9];
          if (!size || !sector_no(f[1], &n) || !Num(f[2], 0, 99, &index)) return fail(i, "bad colony");
          std::vector<Planet>& planets = u.at(static_cast<int>(n)).planets;
          if (static_cast<size_t>(index) >= planets.size()) return fail(i, "colony without its planet");
          static const int64_t kHi[9] = {1,         999999, 999999, 999999, 9999999,
                                         9999999, 9999999, 6,      9999999};
          for (int k = 0; k < 9; ++k)
            if (!Num(f[3 + k], 0, kHi[k], &v[k])) return fail(i, "bad colony");
          Planet& p = planets[static_cast<size_t>(index)];
          p.owned = v[0] != 0;
          for (int k = 0; k < kProducts; ++k) {
            p.colonists[k] = static_cast<int32_t>(v[1 + k]);
            p.product[k] = static_cast<int32_t>(v[4 + k]);
          }
          p.citadel = static_cast<int16_t>(v[7]);
          p.shields = static_cast<int32_t>(v[8]);
          return true;
        }}},
      {"player",
       {9,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t v[7];
          if (!Num(f[2], 0, INT32_MAX, &v[0]) || !Num(f[3], -32000, 32000, &v[1]) ||
              !Num(f[4], 0, INT32_MAX, &v[2]) || !Num(f[5], 0, 65535, &v[3]) ||
              !Num(f[6], 1, 65535, &v[4]) || !size || !sector_no(f[7], &v[5]) ||
              !Num(f[8], 0, 999, &v[6])) {
            return fail(i, "bad player record");
          }
          Player& p = s.player;
          p.name = f[1];
          p.experience = static_cast<int32_t>(v[0]);
          p.alignment = static_cast<int16_t>(v[1]);
          p.credits = static_cast<int32_t>(v[2]);
          p.turns = static_cast<int32_t>(v[3]);
          p.turns_per_day = static_cast<int32_t>(v[4]);
          p.sector = static_cast<int16_t>(v[5]);
          p.corp = static_cast<int16_t>(v[6]);
          have_player = true;
          return true;
        }}},
      {"ship",
       {16,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t v[13];
          static const int64_t kHi[13] = {250, 999999, 999999, 999999, 999999,    99999999,     1,
                                          1,   1,      1,      20,     INT32_MAX, INT64_MAX / 2};
          for (int k = 0; k < 13; ++k) {
            if (!Num(f[3 + k], 0, kHi[k], &v[k])) return fail(i, "bad ship record");
          }
          Ship& sh = s.ship;
          sh.name = f[1];
          sh.make = f[2];
          sh.holds = static_cast<int16_t>(v[0]);
          for (int k = 0; k < 4; ++k) sh.cargo[k] = static_cast<int32_t>(v[1 + k]);
          if (sh.Used() > sh.holds) return fail(i, "more cargo than holds");
          sh.fighters = static_cast<int32_t>(v[5]);
          sh.psychic_probe = v[6];
          sh.holo_scanner = v[7];
          sh.density_scanner = v[8];
          sh.transwarp = v[9];
          sh.turns_per_warp = static_cast<int16_t>(std::max<int64_t>(1, v[10]));
          sh.ported = static_cast<int32_t>(v[11]);
          sh.built = v[12];
          have_ship = true;
          return true;
        }}},
      {"explored",
       {2,
        [&](size_t i, const std::vector<std::string>& f) {
          std::vector<int16_t> v;
          if (!size || !NumList(f[1], 1, size, &v)) return fail(i, "bad explored list");
          for (int n : v) s.explored[n] = 1;
          return true;
        }}},
      {"avoided",
       {2,
        [&](size_t i, const std::vector<std::string>& f) {
          std::vector<int16_t> v;
          if (!size || !NumList(f[1], 1, size, &v)) return fail(i, "bad avoided list");
          for (int n : v) s.avoided[n] = 1;
          return true;
        }}},
      {"probes",
       {2,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n;
          if (!Num(f[1], 0, 9999, &n)) return fail(i, "bad probes record");
          s.ship.probes = static_cast<int32_t>(n);
          return true;
        }}},
      {"shields",
       {2,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n;
          if (!Num(f[1], 0, kMaxShields, &n)) return fail(i, "bad shields record");
          s.ship.shields = static_cast<int32_t>(n);
          return true;
        }}},
      {"disruptors",
       {2,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n;
          if (!Num(f[1], 0, 9999, &n)) return fail(i, "bad disruptors record");
          s.ship.disruptors = static_cast<int32_t>(n);
          return true;
        }}},
      {"mines",
       {3,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n, count;
          if (!size || !sector_no(f[1], &n) || !Num(f[2], 1, 99999, &count)) {
            return fail(i, "bad mines record");
          }
          s.mines[static_cast<int16_t>(n)] = static_cast<int32_t>(count);
          return true;
        }}},
      {"port_credits",
       {3,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n, credits;
          if (!size || !sector_no(f[1], &n) || !Num(f[2], 0, INT32_MAX, &credits)) {
            return fail(i, "bad port credits record");
          }
          s.port_credits[static_cast<int16_t>(n)] = static_cast<int32_t>(credits);
          return true;
        }}},
      {"busts",
       {2,
        [&](size_t i, const std::vector<std::string>& f) {
          if (!size || !NumList(f[1], 1, size, &s.busts)) return fail(i, "bad busts list");
          return true;
        }}},
      {"scanned",
       {2,
        [&](size_t i, const std::vector<std::string>& f) {
          std::vector<int16_t> v;
          if (!size || !NumList(f[1], 1, size, &v)) return fail(i, "bad scanned list");
          for (int n : v) s.scanned[n] = 1;
          return true;
        }}},
      {"fighters",
       {6,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n, count, corp, mode, tolls;
          if (!size || !sector_no(f[1], &n) || !Num(f[2], 1, 99999999, &count) ||
              !Num(f[3], 0, 1, &corp) || !Num(f[4], 0, 2, &mode) ||
              !Num(f[5], 0, INT32_MAX, &tolls)) {
            return fail(i, "bad fighters record");
          }
          if (s.fighters.count(static_cast<int16_t>(n))) {
            return fail(i, "fighters of sector " + std::to_string(n) + " twice");
          }
          Deployment& d = s.fighters[static_cast<int16_t>(n)];
          d.count = static_cast<int32_t>(count);
          d.corp = corp != 0;
          d.mode = static_cast<FighterMode>(mode);
          d.tolls = static_cast<int32_t>(tolls);
          return true;
        }}},
      {"enemy",
       {5,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t n, count, mode;
          if (!size || !sector_no(f[1], &n) || !Num(f[2], 1, 99999999, &count) ||
              !Num(f[3], 0, 2, &mode) || f[4].empty() || s.enemies.count(static_cast<int16_t>(n)))
            return fail(i, "bad enemy record");
          s.enemies[static_cast<int16_t>(n)] =
              EnemyForce{static_cast<int32_t>(count), static_cast<int>(mode), f[4]};
          return true;
        }}},
      {"announcement",
       {2,
        [&](size_t, const std::vector<std::string>& f) {
          s.announcements.push_back(f[1]);
          return true;
        }}},
      {"log",
       {3,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t when;
          if (!Num(f[1], INT64_MIN / 2, INT64_MAX / 2, &when)) return fail(i, "bad log record");
          s.log.push_back({when, f[2]});
          return true;
        }}},
      {"time",
       {4,
        [&](size_t i, const std::vector<std::string>& f) {
          int64_t created, age, day;
          if (!Num(f[1], INT64_MIN / 2, INT64_MAX / 2, &created) || !Num(f[2], 1, 99999, &age) ||
              !Num(f[3], INT64_MIN / 2, INT64_MAX / 2, &day)) {
            return fail(i, "bad time record");
          }
          s.created = created;
          s.initial_age = static_cast<int32_t>(age);
          s.last_day = day;
          have_time = true;
          return true;
        }}},
  };

  // Records that a file holds once.
  static const std::set<std::string> kOnce = {"universe", "player",  "ship",    "probes", "shields",
                                              "explored", "avoided", "scanned", "time"};
  std::set<std::string> seen;
  for (size_t i = 1; i < recs.size() && rd.error().empty(); ++i) {
    const auto& f = recs[i].f;
    if (ended) {
      fail(i, "text after the end record");
      break;
    }
    if (f[0] == "end") {
      ended = true;
      continue;
    }
    auto h = handlers.find(f[0]);
    if (h == handlers.end()) {
      fail(i, "unknown record " + f[0]);
      break;
    }
    if (f.size() != h->second.first) {
      fail(i, "wrong number of fields in " + f[0]);
      break;
    }
    if (f[0] != "universe" && f[0] != "region" && size == 0) {
      fail(i, f[0] + " before the universe record");
      break;
    }
    if (kOnce.count(f[0]) && !seen.insert(f[0]).second) {
      fail(i, f[0] + " record twice");
      break;
    }
    h->second.second(i, f);
  }
  if (rd.error().empty()) {
    if (!ended) {
      *error = "the file is cut short";
    } else if (!size || !have_player || !have_ship || !have_time || u.regions.size() < 2) {
      *error = "records are missing";
    } else if (auto gap = std::find(have_sector.begin() + 1, have_sector.end(), 0);
               gap != have_sector.end()) {
      *error = "no record of sector " + std::to_string(gap - have_sector.begin()) + " of " +
               std::to_string(size);
    }
  } else {
    *error = rd.error();
  }
  if (!error->empty()) return std::nullopt;
  s.explored[s.player.sector] = 1;
  return s;
}

bool SaveStateFile(const std::string& path, const GameState& s, std::string* error) {
  std::string text = SerializeState(s);
  std::string dir = ".";
  if (size_t slash = path.rfind('/'); slash != std::string::npos) dir = path.substr(0, slash + 1);
  std::string tmp_path = path + ".tmpXXXXXX";
  int fd = ::mkstemp(tmp_path.data());
  if (fd < 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp_path.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(tmp_path.c_str());
    return false;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<GameState> LoadStateFile(const std::string& path, std::string* error) {
  error->clear();
  // O_NONBLOCK: opening a FIFO does not wait for a writer; it is then refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) *error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = path + " is not a regular file";
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  std::optional<GameState> s = ParseState(text, error);
  if (!s) *error = path + ": damaged state file (" + *error + ")";
  return s;
}

}  // namespace qv::sim
