#include "sim/options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace qv::sim {

namespace {

bool ToInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

const char* Usage() {
  return "usage: twgame [options]\n"
         "  --seed N            universe seed (default 1)\n"
         "  --sectors N         universe size, 1000..20000 (default 1000)\n"
         "  --version 103|200   game version of the screens (default 200)\n"
         "  --no-ansi           plain text, no colour\n"
         "  --state FILE        keep the game in FILE (loaded if it exists)\n"
         "  --listen HOST:PORT  telnet server on a loopback address (port 0: any)\n"
         "  --once              with --listen: end after the first connection\n"
         "  --write-timeout S   with --listen: drop a client that takes no output for S\n"
         "                      seconds (default 30)\n"
         "  --name NAME         trader name (default Trader)\n"
         "  --ship-name NAME    ship name (default Stardrift)\n"
         "  --credits N         starting credits (default 20000)\n"
         "  --holds N           cargo holds (default 50)\n"
         "  --fighters N        fighters aboard (default 30)\n"
         "  --probes N          ether probes aboard (default 0)\n"
         "  --disruptors N      mine disruptors aboard (default 0)\n"
         "  --mines SECTOR:N    N mines laid in SECTOR (repeatable)\n"
         "  --cargo P:N         N holds of product P (1 Fuel Ore, 2 Organics, 3 Equipment)\n"
         "  --bust-odds N       one robbery or steal in N is busted anyway (default 50)\n"
         "  --turns N           turns per day (default 1000)\n"
         "  --experience N      starting experience (default 0)\n"
         "  --alignment N       starting alignment (default 0)\n"
         "  --corp N            corporation number (default 0: none)\n"
         "  --sector N          starting sector (default 1)\n"
         "  --enemy-fighters S:N[:d|o|t]  N fighters of another trader in sector S\n"
         "  --navhaz S:P        P percent NavHaz in sector S\n"
         "  --psychic-probe     fit a psychic probe\n"
         "  --holo-scanner      fit a holographic scanner\n"
         "  --density-scanner   fit a density scanner\n"
         "  --transwarp         fit a TransWarp drive\n"
         "  --days N            days the game has been running at the start (default 1)\n"
         "  --time-limit MIN    minutes per session, shown as TL= (default 0: none)\n"
         "  --clock SECONDS     run on a fixed clock (seconds since the epoch)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  Player& pl = o.setup.player;
  Ship& ship = o.setup.ship;
  auto number = [&](int64_t lo, int64_t hi, auto store) {
    return [lo, hi, store](const std::string& v) {
      int64_t n;
      if (!ToInt(v, lo, hi, &n)) return false;
      store(n);
      return true;
    };
  };
  std::map<std::string, std::function<bool(const std::string&)>> with_value = {
      {"--seed", number(0, INT64_MAX, [&](int64_t n) { o.setup.seed = static_cast<uint64_t>(n); })},
      {"--sectors", number(kMinSectors, kMaxSectors, [&](int64_t n) { o.setup.sectors = int(n); })},
      {"--version",
       [&](const std::string& v) {
         if (v != "103" && v != "200") return false;
         o.session.style.version = v == "103" ? 103 : 200;
         return true;
       }},
      {"--state",
       [&](const std::string& v) {
         o.state_file = v;
         return !v.empty();
       }},
      {"--listen",
       [&](const std::string& v) {
         o.listen = v;
         return !v.empty();
       }},
      {"--name",
       [&](const std::string& v) {
         pl.name = v;
         return !v.empty() && v.size() <= 40;
       }},
      {"--ship-name",
       [&](const std::string& v) {
         ship.name = v;
         return !v.empty() && v.size() <= 30;
       }},
      {"--credits", number(0, 999999999, [&](int64_t n) { pl.credits = int32_t(n); })},
      {"--holds", number(1, 250, [&](int64_t n) { ship.holds = int16_t(n); })},
      {"--fighters", number(0, 999999, [&](int64_t n) { ship.fighters = int32_t(n); })},
      {"--probes", number(0, 9999, [&](int64_t n) { ship.probes = int32_t(n); })},
      {"--disruptors", number(0, 9999, [&](int64_t n) { ship.disruptors = int32_t(n); })},
      {"--bust-odds", number(1, 100000, [&](int64_t n) { o.session.bust_odds = int(n); })},
      {"--cargo",
       [&](const std::string& v) {
         int64_t product, count;
         if (v.size() < 3 || v[1] != ':' || !ToInt(v.substr(0, 1), 1, 3, &product) ||
             !ToInt(v.substr(2), 0, kMaxHolds, &count)) {
           return false;
         }
         ship.cargo[static_cast<size_t>(product - 1)] = static_cast<int32_t>(count);
         return true;
       }},
      {"--mines",
       [&](const std::string& v) {
         size_t colon = v.find(':');
         int64_t sector, count;
         if (colon == std::string::npos || !ToInt(v.substr(0, colon), 1, kMaxSectors, &sector) ||
             !ToInt(v.substr(colon + 1), 1, 99999, &count)) {
           return false;
         }
         o.setup.mines[static_cast<int16_t>(sector)] = static_cast<int32_t>(count);
         return true;
       }},
      {"--turns", number(1, 65000, [&](int64_t n) { pl.turns = pl.turns_per_day = int32_t(n); })},
      {"--experience", number(0, 999999999, [&](int64_t n) { pl.experience = int32_t(n); })},
      {"--alignment", number(-32000, 32000, [&](int64_t n) { pl.alignment = int16_t(n); })},
      {"--corp", number(0, 999, [&](int64_t n) { pl.corp = int16_t(n); })},
      {"--sector", number(1, kMaxSectors, [&](int64_t n) { pl.sector = int16_t(n); })},
      {"--days", number(1, 99999, [&](int64_t n) { o.setup.initial_age = int32_t(n); })},
      {"--time-limit", number(0, 6000, [&](int64_t n) { o.session.time_limit_minutes = int(n); })},
      {"--write-timeout", number(1, 3600, [&](int64_t n) { o.write_timeout_seconds = int(n); })},
      {"--clock", number(0, INT64_MAX / 2, [&](int64_t n) { o.fixed_clock = n; })},
      {"--enemy-fighters",
       [&](const std::string& v) {
         // SECTOR:COUNT, optionally :d, :o or :t for the mode.
         int64_t sector, count;
         const size_t colon = v.find(':');
         if (colon == std::string::npos) return false;
         const size_t mode_at = v.find(':', colon + 1);
         const std::string count_text = v.substr(colon + 1, mode_at - colon - 1);
         const std::string mode = mode_at == std::string::npos ? "d" : v.substr(mode_at + 1);
         if (!ToInt(v.substr(0, colon), 1, kMaxSectors, &sector) ||
             !ToInt(count_text, 1, 999999, &count) || (mode != "d" && mode != "o" && mode != "t"))
           return false;
         const int m = mode == "o" ? 1 : mode == "t" ? 2 : 0;
         o.setup.enemies.push_back({int32_t(sector), int32_t(count), m});
         return true;
       }},
      {"--navhaz",
       [&](const std::string& v) {
         int64_t sector, percent;
         const size_t colon = v.find(':');
         if (colon == std::string::npos || !ToInt(v.substr(0, colon), 1, kMaxSectors, &sector) ||
             !ToInt(v.substr(colon + 1), 0, 100, &percent))
           return false;
         o.setup.navhaz.push_back({int32_t(sector), int32_t(percent)});
         return true;
       }},
  };
  std::map<std::string, std::function<void()>> flags = {
      {"--no-ansi", [&] { o.session.style.ansi = false; }},
      {"--once", [&] { o.once = true; }},
      {"--psychic-probe", [&] { ship.psychic_probe = true; }},
      {"--holo-scanner", [&] { ship.holo_scanner = true; }},
      {"--density-scanner", [&] { ship.density_scanner = true; }},
      {"--transwarp", [&] { ship.transwarp = true; }},
      {"--help", [&] { o.help = true; }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (auto f = flags.find(a); f != flags.end()) {
      f->second();
      continue;
    }
    auto w = with_value.find(a);
    if (w == with_value.end()) {
      *error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      *error = a + " needs a value";
      return std::nullopt;
    }
    if (!w->second(args[++i])) {
      *error = "bad value for " + a + ": " + args[i];
      return std::nullopt;
    }
  }
  if (ship.Used() > ship.holds) {
    *error = "--cargo is more than the holds";
    return std::nullopt;
  }
  if (pl.sector > o.setup.sectors) {
    *error = "--sector is beyond the universe";
    return std::nullopt;
  }
  return o;
}

}  // namespace qv::sim
