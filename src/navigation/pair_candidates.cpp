#include "navigation/pair_candidates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>

#include "database/run_options.h"
#include "database/sectors.h"
#include "navigation/search_state.h"
#include "navigation/trading_pairs.h"
#include "navigation/walk_support.h"
#include "navigation/warp_index.h"
#include "session/game_state.h"

namespace qv {

namespace {

constexpr int16_t kFar = 0x7FFF;

// What a pair test looks at in a trading port: its class, whether it has
// fighters, and which products meet the percentage filter; kOdd for a port
// whose letters are no class, kNoPort for a sector without a trading port.
constexpr int16_t kOdd = -1;
constexpr int16_t kNoPort = -3;
constexpr int kSignatures = 9 * 16;

// Signatures read without a branch on the port: the base of each three
// letters (B, S or other) is kNoPort, kOdd or the class times 16.
struct SignatureTables {
  uint8_t letter[256];  // B: 0, S: 1, else 2
  int16_t base[27];
  SignatureTables() {
    std::fill(std::begin(letter), std::end(letter), 2);
    letter[static_cast<uint8_t>('B')] = 0, letter[static_cast<uint8_t>('S')] = 1;
    for (int i = 0; i < 27; ++i) {
      int l[3] = {i / 9, i / 3 % 3, i % 3};
      if (l[0] == 2) {
        base[i] = kNoPort;
        continue;
      }
      char type[4] = {"BS?"[l[0]], "BS?"[l[1]], "BS?"[l[2]], 0};
      int16_t cls = l[1] == 2 || l[2] == 2 ? -1 : ClassIndex(type);
      base[i] = cls < 0 || cls > 8 ? kOdd : static_cast<int16_t>(cls * 16);
    }
  }
};

int16_t Signature(const SECTORS& r, const SignatureTables& t, char min_percent, int all_pass) {
  const auto* type = reinterpret_cast<const uint8_t*>(r.PortType);
  int base = t.base[t.letter[type[0]] * 9 + t.letter[type[1]] * 3 + t.letter[type[2]]];
  int mask = all_pass | (r.Percentage[0] >= min_percent) | (r.Percentage[1] >= min_percent) << 1 |
             (r.Percentage[2] >= min_percent) << 2;
  int rest = (r.Fighters != 0) * 8 + mask;
  return static_cast<int16_t>(base + (rest & -(base >= 0)));
}

// The pair test of two ports whose warps lead to each other, by the ports'
// signatures: the test looks at nothing else, so a result once made holds for
// every database of the run. One table for each command, kind and filter.
uint32_t KindKey() {
  return static_cast<uint8_t>(Command) << 16 |
         (Command == 'X' ? static_cast<uint8_t>(SubCommand) : 0) << 8 |
         static_cast<uint8_t>(MinPercent);
}

int8_t* KindResults() {
  static std::map<uint32_t, std::vector<int8_t>> tables;
  std::vector<int8_t>& t = tables[KindKey()];
  if (t.empty()) t.assign(kSignatures * kSignatures, -1);
  return t.data();
}

// The pair test of trading ports p and s, whose warps lead to each other.
bool PairTest(int16_t p, int16_t s) {
  if (Command == 'x') return CrossTrade(p, s) != 0;
  return PairKindTest(p, s) != 0;
}

// Pairs of a sector and the one it is reached from: each warp p -> s that
// passes the test (s is first at the pass after p's hops, and the list stays
// in the order of the first pass). Past the warp back, the test looks only at
// the two ports' signatures: it is made once for each two signatures met.
// Most warps lead to no pair: they are passed over on the signatures alone,
// without a branch for each thing looked at.
template <typename F>
void ForEachPair(int16_t p, const PortScan& scan, const WarpIndex& index, int8_t* kinds, F&& f) {
  const int16_t sig_p = scan.sig[p];
  const int8_t* row = kinds + std::max<int>(sig_p, 0) * kSignatures;
  const bool p_classed = sig_p >= 0, p_port = sig_p != kNoPort;
  for (int i = index.out_first[p]; i < index.out_first[p + 1]; ++i) {
    int16_t s = index.out[i];
    int16_t sig_s = scan.sig[s];
    int8_t kind = row[std::max<int>(sig_s, 0)];
    bool classed = p_classed & (sig_s >= 0);
    bool may = p_port & (sig_s != kNoPort) & !scan.avoided[s] & ((kind != 0) | !classed);
    if (!may || !ListsWarp(s, p)) continue;
    if (!classed) {  // a port of no class
      if (!PairTest(p, s)) continue;
    } else if (kind < 0) {  // the warp leads back: the test is the kinds'
      kinds[sig_p * kSignatures + sig_s] = kind = PairTest(p, s);
      if (kind == 0) continue;
    }
    f(s);
  }
}

// The pairs of every sector with those it warps to, kept from one search to
// the next while the warps, the ports' signatures and the avoided sectors are
// as they were (the start, never a pair's found sector, is left out by each
// search). Not kept with a port of no class: its test looks at more than its
// signature.
struct WarpPairs {
  uint32_t kinds_key = ~0u;
  uint64_t warps = 0;
  PortScan scan;
  std::vector<int> first;  // the pairs of p: to[first[p] .. first[p + 1])
  std::vector<int16_t> to;
};

const WarpPairs& CurrentWarpPairs(const PortScan& scan, const WarpIndex& index) {
  static WarpPairs pairs;
  if (pairs.kinds_key == KindKey() && pairs.warps == index.generation &&
      pairs.scan.sig == scan.sig && pairs.scan.avoided == scan.avoided)
    return pairs;
  pairs.kinds_key = KindKey(), pairs.warps = index.generation, pairs.scan = scan;
  int8_t* kinds = KindResults();
  pairs.first.assign(NumSectors + 2, 0);
  pairs.to.clear();
  for (int16_t p = 1; p <= NumSectors; ++p) {
    pairs.first[p] = static_cast<int>(pairs.to.size());
    ForEachPair(p, scan, index, kinds, [&](int16_t s) { pairs.to.push_back(s); });
  }
  pairs.first[NumSectors + 1] = static_cast<int>(pairs.to.size());
  return pairs;
}

}  // namespace

// Partner kinds: the signatures that pair with the same signatures of the
// found sector form one group.
struct PartnerGroups {
  std::vector<int16_t> of_signature;     // group of a partner's signature, -1: pairs with none
  std::vector<std::vector<bool>> pairs;  // pairs[group][signature of the found sector]
  std::vector<char> found;               // signatures that pair with some group
  explicit PartnerGroups(const std::vector<int16_t>& example)
      : of_signature(kSignatures, -1), found(kSignatures, 0) {
    int8_t* results = KindResults();
    for (int g = 0; g < kSignatures; ++g) {
      if (example[g] == 0) continue;
      std::vector<bool> column(kSignatures, false);
      bool any = false;
      for (int h = 0; h < kSignatures; ++h)
        if (example[h] != 0 && Pairs(g, h, example, results)) column[h] = any = true;
      if (!any) continue;
      for (int h = 0; h < kSignatures; ++h)
        if (column[h]) found[h] = true;
      auto same = std::find(pairs.begin(), pairs.end(), column);
      of_signature[g] = static_cast<int16_t>(same - pairs.begin());
      if (same == pairs.end()) pairs.push_back(std::move(column));
    }
  }
  int size() const { return static_cast<int>(pairs.size()); }

  static bool Pairs(int g, int h, const std::vector<int16_t>& example, int8_t* results) {
    int8_t& kind = results[g * kSignatures + h];
    if (kind < 0) kind = PairKindTest(example[g], example[h]) != 0;
    return kind != 0;
  }
};

// The partners' hops carried out hop by hop over the warps that lead back:
// after each hop, the sectors reached (active) and for each, per group, the
// hops from the start of its partners (bit h of the group's bits: a partner h
// hops away). From few sectors, along their warps; from many, for each sector
// that may be reached, from its warps.
struct PartnerCarry {
  const WarpIndex& two_way;
  const int bits, per_word, words;  // bits a group, groups a word, words a sector
  std::vector<uint64_t> near, next;
  std::vector<int16_t> active, reached, stale;  // stale: the sectors set in next

  PartnerCarry(const WarpIndex& index, int groups, int bits_per_group)
      : two_way(index),
        bits(bits_per_group),
        per_word(64 / bits),
        words((groups + per_word - 1) / per_word),
        near(static_cast<size_t>(NumSectors + 1) * words, 0),
        next(near.size(), 0) {}

  uint64_t* Cell(std::vector<uint64_t>& v, int16_t x) { return &v[static_cast<size_t>(x) * words]; }

  void Seed(int16_t p, int group, int16_t hops) {
    Cell(near, p)[group / per_word] |= uint64_t{1} << ((group % per_word) * bits + hops);
    active.push_back(p);
  }

  // The hops of the nearest partner of group at sector s, or -1.
  int Nearest(int16_t s, int group) {
    uint64_t at = Cell(near, s)[group / per_word] >> ((group % per_word) * bits);
    at &= bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    return at == 0 ? -1 : std::countr_zero(at);
  }

  // One hop into the sectors of [begin, end), or those of them may_reach
  // accepts when going along the warps of the few sectors reached.
  template <typename It, typename Accept>
  void Hop(It begin, It end, Accept may_reach) {
    reached.clear();
    for (int16_t v : stale) std::fill_n(Cell(next, v), words, 0);
    bool few = active.size() * 4 < static_cast<size_t>(end - begin);
    if (words == 1) {
      few ? Along<1>(may_reach) : Into<1>(begin, end);
    } else if (words == 2) {
      few ? Along<2>(may_reach) : Into<2>(begin, end);
    } else {
      few ? Along<0>(may_reach) : Into<0>(begin, end);
    }
    near.swap(next);
    stale.swap(active);
    active.swap(reached);
  }

  template <int kWords, typename Accept>
  void Along(Accept may_reach) {
    const int w_end = kWords > 0 ? kWords : words;
    for (int16_t x : active) {
      const uint64_t* from = Cell(near, x);
      for (int i = 0; i < two_way.link_count[x]; ++i) {
        int16_t v = two_way.links[x][i];
        if (!may_reach(v)) continue;
        uint64_t* to = Cell(next, v);
        if (std::all_of(to, to + w_end, [](uint64_t w) { return w == 0; })) reached.push_back(v);
        for (int w = 0; w < w_end; ++w) to[w] |= from[w];
      }
    }
  }

  // Every slot of the links is looked at: those past a sector's links hold
  // sector 0, whose cell is never set. A sector is kept without a branch on
  // whether it was reached.
  template <int kWords, typename It>
  void Into(It begin, It end) {
    const int w_end = kWords > 0 ? kWords : words;
    reached.resize(static_cast<size_t>(end - begin));
    size_t n = 0;
    for (It it = begin; it != end; ++it) {
      uint64_t* to = Cell(next, *it);
      const std::array<int16_t, MaxWarps>& links = two_way.links[*it];
      uint64_t any = 0;
      for (int w = 0; w < w_end; ++w) {
        uint64_t word = 0;
        for (int i = 0; i < MaxWarps; ++i) word |= Cell(near, links[i])[w];
        to[w] = word, any |= word;
      }
      reached[n] = *it;
      n += any != 0;
    }
    reached.resize(n);
  }
};

namespace {

// The groups for the signatures met, kept while the kind and the signatures
// met stay the same: they look at nothing else.
std::shared_ptr<const PartnerGroups> CurrentGroups(const std::vector<int16_t>& example) {
  static uint32_t kinds_key = ~0u;
  static std::vector<bool> met;
  static std::shared_ptr<const PartnerGroups> groups;
  std::vector<bool> now(example.size());
  for (size_t g = 0; g < example.size(); ++g) now[g] = example[g] != 0;
  if (groups == nullptr || kinds_key != KindKey() || met != now) {
    groups = std::make_shared<PartnerGroups>(example);
    kinds_key = KindKey(), met = std::move(now);
  }
  return groups;
}

}  // namespace

PairCandidates::PairCandidates(int16_t start) : start_(start) {
  if (Command != 'X' || Depth < 2 || !IsSector(start)) return;
  std::vector<int16_t> example = Scan();
  if (odd_) return;
  groups_ = CurrentGroups(example);
  p_ok_.assign(NumSectors + 1, 0);
  const int16_t* group_of = groups_->of_signature.data();
  const int16_t* sig = scan_.sig.data();
  for (int16_t s = 1, last = NumSectors; s <= last; ++s)
    p_ok_[s] = (sig[s] >= 0) & (group_of[std::max<int16_t>(sig[s], 0)] >= 0);
}

// Each sector's signature and whether it is avoided (sector 0, for the warps
// past the end of a list, counts as avoided); an example sector of each
// signature met.
std::vector<int16_t> PairCandidates::Scan() {
  static const SignatureTables tables;
  const char min_percent = MinPercent;
  const int all_pass = min_percent == '0' ? 7 : 0;
  scan_.sig.assign(NumSectors + 1, kNoPort);
  scan_.avoided.assign(NumSectors + 1, 1);
  std::vector<int16_t> example(kSignatures + 1, 0);  // the last for sectors without one
  bool odd = false;
  const int16_t last = NumSectors;
  const SECTORS* records = Sectors.data();
  int16_t* sigs = scan_.sig.data();
  uint8_t* avoided = scan_.avoided.data();
  int16_t* examples = example.data();
  for (int16_t s = 1; s <= last; ++s) {
    const SECTORS& r = records[s];
    avoided[s] = (r.Switch & AvoidedSw) != 0;
    int16_t sig = Signature(r, tables, min_percent, all_pass);
    sigs[s] = sig;
    odd |= sig == kOdd;
    int16_t& e = examples[sig >= 0 ? sig : kSignatures];
    if (e == 0) e = s;  // once for each signature: no store on the others
  }
  odd_ = odd;
  example.pop_back();
  return example;
}

void PairCandidates::Find() {
  found_ = true;
  index_ = &CurrentWarpIndex();
  if (scan_.sig.empty()) Scan();
  hops_.assign(NumSectors + 1, kFar);
  if (!IsSector(start_)) return;
  reached_.assign(1, start_);
  hops_[start_] = 0;
}

// The breadth-first search from the start, grown until every sector up to h
// hops away is reached; with pairs, the pairs of each sector expanded and the
// one it is reached from are found on the way. Each warp is looked at without
// a branch on whether it leads somewhere new.
void PairCandidates::GrowTo(int16_t h, bool pairs) {
  const size_t grown_before = grown_;
  size_t n = reached_.size();
  reached_.resize(static_cast<size_t>(NumSectors) + 1 + MaxWarps);
  const int* first = index_->out_first.data();
  const int16_t* out = index_->out.data();
  int16_t* hops = hops_.data();
  const uint8_t* avoided = scan_.avoided.data();
  int16_t* reached = reached_.data();
  for (; grown_ < n && hops[reached[grown_]] < h; ++grown_) {
    int16_t u = reached[grown_];
    const auto next = static_cast<int16_t>(hops[u] + 1);
    for (int i = first[u]; i < first[u + 1]; ++i) {
      int16_t v = out[i];
      bool fresh = (hops[v] == kFar) & !avoided[v];
      hops[v] = fresh ? next : hops[v];
      reached[n] = v;
      n += fresh;
    }
  }
  reached_.resize(n);
  if (pairs) PairsOf(grown_before, grown_);
}

// The pairs of the sectors reached_[begin .. end) with those they warp to.
void PairCandidates::PairsOf(size_t begin, size_t end) {
  if (first_.empty()) {
    first_.assign(NumSectors + 1, kFar);
    partners_known_ = true;
  }
  auto pair = [&](int16_t p, int16_t s) {
    if (s == start_) return;
    if (first_[s] == kFar) {
      first_[s] = static_cast<int16_t>(hops_[p] + 1);
      earliest_.push_back({first_[s], s});
    }
    partners_.push_back({s, p});
  };
  if (!odd_) {
    const WarpPairs& kept = CurrentWarpPairs(scan_, *index_);
    for (size_t g = begin; g < end; ++g) {
      int16_t u = reached_[g];
      for (int j = kept.first[u]; j < kept.first[u + 1]; ++j) pair(u, kept.to[j]);
    }
    return;
  }
  int8_t* kinds = KindResults();
  for (size_t g = begin; g < end; ++g) {
    int16_t u = reached_[g];
    ForEachPair(u, scan_, *index_, kinds, [&](int16_t s) { pair(u, s); });
  }
}

// The candidates for the passes up to level at least, and for a few more: the
// walk looks for all the candidates known. They are looked for a pass beyond
// the first asked for, then (with the sector reached from) for twice as many,
// then for all: a search that goes on that far usually goes on to the last.
void PairCandidates::Cover(int16_t level) {
  int16_t last = kListSectors - 1;
  if (!IsSector(start_) || (Command == 'X' && (Depth < 1 || Depth >= kListSectors))) {
    covered_ = last;
    return;
  }
  if (Command == 'x' || Depth == 1) {
    int grown = covers_ == 0 ? level + 1 : covers_ == 1 ? 2 * covered_ : last;
    ++covers_;
    covered_ = static_cast<int16_t>(std::min(std::max(grown, int{level}), int{last}));
    GrowTo(covered_, true);
    return;
  }
  covered_ = static_cast<int16_t>(covered_ == 0 ? std::min(level + Depth + 1, int{last}) : last);
  GrowTo(covered_, false);
  earliest_.clear();
  FromKinds(hops_, covered_);
  std::stable_sort(earliest_.begin(), earliest_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Pairs with a partner farther back: a trading port whose kind pairs with s,
// Depth hops from s over warps that lead back both ways (every hop of the
// pair's path must), through reachable sectors that are not avoided. For
// each group of partner kinds, the fewest hops from the start to such a
// partner is carried out from the partners Depth times, one hop each time;
// s can be reported no earlier than Depth passes after its nearest partner.
void PairCandidates::FromKinds(const std::vector<int16_t>& hops, int16_t level) {
  if (odd_) {  // a port of no class: every trading port may pair
    for (int16_t s : reached_)
      if (hops[s] <= level && scan_.sig[s] != kNoPort && s != start_ && !scan_.avoided[s])
        earliest_.push_back({std::max<int16_t>(hops[s], Depth), s});
    return;
  }
  const int n = groups_->size();
  if (n == 0) return;
  // The sectors that can stand between the two ports, and those that can be
  // the found sector: reachable, not avoided (the found one not the start),
  // nearest first. A pair reported by a pass up to level has its sector h
  // hops from the partner at most level - Depth + h hops from the start.
  auto near_enough = [&](int16_t v, int h) { return hops[v] <= level - Depth + h; };
  // reached_ is nearest first, and only the start may be avoided in it: the
  // sectors between are its first ones. Those that can be the found sector
  // are picked out without a branch on each.
  const int16_t* sig = scan_.sig.data();
  const char* can_be_found = groups_->found.data();
  const int16_t* group_of = groups_->of_signature.data();
  const size_t first = start_ == reached_[0] && scan_.avoided[start_] ? 1 : 0;
  const size_t end =
      static_cast<size_t>(std::partition_point(reached_.begin(), reached_.end(),
                                               [&](int16_t v) { return near_enough(v, Depth); }) -
                          reached_.begin());
  std::vector<char> use(NumSectors + 1, 0);  // 1: between, 3: between or found
  std::vector<int16_t> found(end + 1);
  size_t found_count = 0;
  for (size_t i = first; i < end; ++i) {
    int16_t v = reached_[i];
    bool is_found = (sig[v] >= 0) & (v != start_) && can_be_found[std::max<int16_t>(sig[v], 0)];
    use[v] = is_found ? 3 : 1;
    found[found_count] = v;
    found_count += is_found;
  }
  found.resize(found_count);
  const auto between_begin = reached_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto between_end = reached_.begin() + static_cast<std::ptrdiff_t>(end);
  PartnerCarry carry(*index_, n, std::max(1, level - Depth + 1));
  for (int16_t p : reached_) {
    if (!near_enough(p, 0)) break;
    if (p_ok_[p]) carry.Seed(p, group_of[sig[p]], hops[p]);
  }
  for (int hop = 1; hop <= Depth; ++hop) {
    const char need = hop < Depth ? 1 : 2;
    auto near_hop = [&](int16_t v) { return near_enough(v, hop); };
    auto may_reach = [&](int16_t v) { return (use[v] & need) != 0 && near_enough(v, hop); };
    if (hop < Depth) {
      carry.Hop(between_begin, std::partition_point(between_begin, between_end, near_hop),
                may_reach);
    } else {
      carry.Hop(found.cbegin(), std::partition_point(found.cbegin(), found.cend(), near_hop),
                may_reach);
    }
  }
  const std::vector<std::vector<bool>>& pairs = groups_->pairs;
  for (int16_t s : carry.active) {
    int partner = kFar;
    for (int g = 0; g < n; ++g) {
      int at = pairs[g][scan_.sig[s]] ? carry.Nearest(s, g) : -1;
      if (at >= 0) partner = std::min(partner, at);
    }
    if (partner == kFar) continue;
    auto first = static_cast<int16_t>(std::max<int>(hops[s], partner + Depth));
    if (first <= level) earliest_.push_back({first, s});
  }
}

bool PairCandidates::AnyBy(int16_t level) {
  if (level < kFirstCheckedPass) return true;
  if (!found_) Find();
  if (level > covered_) Cover(level);
  for (const auto& [first, s] : earliest_) {
    if (first > level) return false;
    if (!(Sectors[s].Switch2 & PrintedSw)) return true;
  }
  return false;
}

}  // namespace qv
