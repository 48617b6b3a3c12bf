#include "navigation/pair_candidates.h"

#include <algorithm>
#include <array>
#include <bit>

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
constexpr int16_t kUnknown = -2;  // signature not yet looked at

bool Avoided(int16_t s) {
  return (Sectors[s].Switch & AvoidedSw) != 0;
}

bool Trading(int16_t s) {
  char c = Sectors[s].PortType[0];
  return c == 'B' || c == 'S';
}

// The class of a port whose letters are all B or S, from the letters.
struct LetterClasses {
  int16_t of[8];
  LetterClasses() {
    for (int code = 0; code < 8; ++code) {
      char type[4] = {code & 4 ? 'S' : 'B', code & 2 ? 'S' : 'B', code & 1 ? 'S' : 'B', 0};
      of[code] = ClassIndex(type);
    }
  }
};

// What a pair test looks at in a trading port: its class, whether it has
// fighters, and which products meet the percentage filter; -1 for a port
// whose letters are no class.
int16_t Signature(int16_t s) {
  static const LetterClasses classes;
  const SECTORS& r = Sectors[s];
  int code = 0;
  for (int j = 0; j < 3; ++j) {
    char c = r.PortType[j];
    if (c != 'B' && c != 'S') return -1;
    code = code * 2 + (c == 'S');
  }
  int16_t cls = classes.of[code];
  if (cls < 0 || cls > 8) return -1;
  int mask = 0;
  for (int j = 0; j < 3; ++j)
    if (MinPercent == '0' || r.Percentage[j] >= MinPercent) mask |= 1 << j;
  return static_cast<int16_t>(cls * 16 + (r.Fighters != 0 ? 8 : 0) + mask);
}
constexpr int kSignatures = 9 * 16;

}  // namespace

// Partner kinds: the signatures that pair with the same signatures of the
// found sector form one group.
struct PartnerGroups {
  std::vector<int16_t> of_signature;     // group of a partner's signature, -1: pairs with none
  std::vector<std::vector<bool>> pairs;  // pairs[group][signature of the found sector]
  std::vector<bool> found;               // signatures that pair with some group
  explicit PartnerGroups(const std::vector<int16_t>& example)
      : of_signature(kSignatures, -1), found(kSignatures, false) {
    for (int g = 0; g < kSignatures; ++g) {
      if (example[g] == 0) continue;
      std::vector<bool> column(kSignatures, false);
      bool any = false;
      for (int h = 0; h < kSignatures; ++h)
        if (example[h] != 0 && PairKindTest(example[g], example[h])) column[h] = any = true;
      if (!any) continue;
      for (int h = 0; h < kSignatures; ++h)
        if (column[h]) found[h] = true;
      auto same = std::find(pairs.begin(), pairs.end(), column);
      of_signature[g] = static_cast<int16_t>(same - pairs.begin());
      if (same == pairs.end()) pairs.push_back(std::move(column));
    }
  }
  int size() const { return static_cast<int>(pairs.size()); }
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

  template <int kWords, typename It>
  void Into(It begin, It end) {
    const int w_end = kWords > 0 ? kWords : words;
    for (It it = begin; it != end; ++it) {
      uint64_t* to = Cell(next, *it);
      uint64_t any = 0;
      for (int w = 0; w < w_end; ++w) {
        uint64_t word = 0;
        for (int i = 0; i < two_way.link_count[*it]; ++i)
          word |= Cell(near, two_way.links[*it][i])[w];
        to[w] = word, any |= word;
      }
      if (any != 0) reached.push_back(*it);
    }
  }
};

PairCandidates::PairCandidates(int16_t start) : start_(start) {
  if (Command != 'X' || Depth < 2 || !IsSector(start)) return;
  std::vector<int16_t> example = Signatures();
  if (odd_) return;
  groups_ = std::make_shared<PartnerGroups>(example);
  p_ok_.assign(NumSectors + 1, false);
  for (int16_t s = 1; s <= NumSectors; ++s)
    p_ok_[s] = sig_[s] >= 0 && groups_->of_signature[sig_[s]] >= 0;
}

std::vector<int16_t> PairCandidates::Signatures() {
  sig_.assign(NumSectors + 1, -1);
  std::vector<int16_t> example(kSignatures, 0);
  for (int16_t s = 1; s <= NumSectors; ++s) {
    if (!Trading(s)) continue;
    sig_[s] = Signature(s);
    if (sig_[s] < 0) {
      odd_ = true;
      return example;
    }
    if (example[sig_[s]] == 0) example[sig_[s]] = s;
  }
  return example;
}

void PairCandidates::Find() {
  found_ = true;
  index_ = &CurrentWarpIndex();
  hops_.assign(NumSectors + 1, kFar);
  if (!IsSector(start_)) return;
  reached_.assign(1, start_);
  hops_[start_] = 0;
}

// The breadth-first search from the start, grown until every sector up to h
// hops away is reached.
void PairCandidates::GrowTo(int16_t h) {
  for (; grown_ < reached_.size() && hops_[reached_[grown_]] < h; ++grown_) {
    int16_t u = reached_[grown_];
    ForEachWarp(u, [&](int16_t w) {
      if (hops_[w] != kFar || Avoided(w)) return;
      hops_[w] = static_cast<int16_t>(hops_[u] + 1);
      reached_.push_back(w);
    });
  }
}

// The candidates for the passes up to level at least, and for a few more: the
// walk looks for all the candidates known. Pairs with the sector reached from
// are added as the passes covered double; those with a partner farther back
// are looked for a few passes beyond the first asked for, then for all.
void PairCandidates::Cover(int16_t level) {
  int16_t last = kListSectors - 1;
  if (!IsSector(start_) || (Command == 'X' && (Depth < 1 || Depth >= kListSectors))) {
    covered_ = last;
    return;
  }
  if (Command == 'x' || Depth == 1) {
    covered_ = static_cast<int16_t>(
        std::min<int>(last, std::max<int>(level, covered_ == 0 ? level + 1 : 2 * covered_)));
    GrowTo(covered_);
    FromWarps(covered_);
    return;
  }
  covered_ = static_cast<int16_t>(covered_ == 0 ? std::min(level + Depth + 1, int{last}) : last);
  GrowTo(covered_);
  earliest_.clear();
  FromKinds(hops_, covered_);
  std::stable_sort(earliest_.begin(), earliest_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Pairs of a sector and the one it is reached from: each warp p -> s that
// passes the test, from p reached before the pass (so s is first at the pass
// after p's hops, and the list stays in the order of the first pass). Past
// the warp back, the test looks only at the two ports' signatures: it is made
// once for each two signatures met; a signature is looked at when first met.
void PairCandidates::FromWarps(int16_t level) {
  if (first_.empty()) {
    if (sig_.empty()) sig_.assign(NumSectors + 1, kUnknown);
    kinds_.assign(kSignatures * kSignatures, -1);
    first_.assign(NumSectors + 1, kFar);
    partners_known_ = true;
  }
  auto sig = [&](int16_t v) {
    if (sig_[v] == kUnknown) sig_[v] = Signature(v);
    return sig_[v];
  };
  int16_t saved[2] = {ListSector[0], ListSector[1]};
  for (; paired_ < reached_.size() && hops_[reached_[paired_]] < level; ++paired_) {
    int16_t p = reached_[paired_];
    if (!Trading(p)) continue;  // both tests need two ports
    int16_t sig_p = sig(p);
    ForEachWarp(p, [&](int16_t s) {
      if (s == start_ || !Trading(s) || Avoided(s)) return;
      auto test = [&] {
        ListSector[0] = p, ListSector[1] = s;
        return Command == 'x' ? CrossTrade(p, s) != 0 : CrossTradeX(1, s) != 0;
      };
      int16_t sig_s = sig(s);
      if (sig_p < 0 || sig_s < 0) {  // a port of no class
        if (!test()) return;
      } else {
        int8_t& kind = kinds_[sig_p * kSignatures + sig_s];
        if (kind == 0 || !ListsWarp(s, p)) return;
        if (kind < 0) kind = test();  // the warp leads back: the test is the kinds'
        if (kind == 0) return;
      }
      if (first_[s] == kFar) {
        first_[s] = static_cast<int16_t>(hops_[p] + 1);
        earliest_.push_back({first_[s], s});
      }
      partners_.push_back({s, p});
    });
  }
  ListSector[0] = saved[0], ListSector[1] = saved[1];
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
      if (hops[s] <= level && Trading(s) && s != start_ && !Avoided(s))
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
  std::vector<int16_t> between, found;
  std::vector<char> use(NumSectors + 1, 0);  // 1: between, 3: between or found
  for (int16_t v : reached_) {
    if (Avoided(v) || !near_enough(v, Depth)) continue;
    use[v] = sig_[v] >= 0 && groups_->found[sig_[v]] && v != start_ ? 3 : 1;
    between.push_back(v);
    if (use[v] == 3) found.push_back(v);
  }
  PartnerCarry carry(*index_, n, std::max(1, level - Depth + 1));
  for (int16_t p : reached_)
    if (sig_[p] >= 0 && groups_->of_signature[sig_[p]] >= 0 && near_enough(p, 0))
      carry.Seed(p, groups_->of_signature[sig_[p]], hops[p]);
  for (int hop = 1; hop <= Depth; ++hop) {
    const char need = hop < Depth ? 1 : 2;
    const std::vector<int16_t>& all = hop < Depth ? between : found;
    auto may_end = std::partition_point(all.begin(), all.end(),
                                        [&](int16_t v) { return near_enough(v, hop); });
    carry.Hop(all.begin(), may_end,
              [&](int16_t v) { return (use[v] & need) != 0 && near_enough(v, hop); });
  }
  const std::vector<std::vector<bool>>& pairs = groups_->pairs;
  for (int16_t s : carry.active) {
    int partner = kFar;
    for (int g = 0; g < n; ++g) {
      int at = pairs[g][sig_[s]] ? carry.Nearest(s, g) : -1;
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
