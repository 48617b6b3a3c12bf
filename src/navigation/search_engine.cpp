#include "navigation/search_engine.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "database/sectors.h"
#include "navigation/isolated.h"
#include "navigation/one_way_warps.h"
#include "navigation/pair_candidates.h"
#include "navigation/search_state.h"
#include "navigation/sector_reports.h"
#include "navigation/sector_summary.h"
#include "navigation/trading_pairs.h"
#include "navigation/walk_support.h"
#include "navigation/warp_index.h"
#include "platform/console.h"
#include "session/game_state.h"
#include "session/primitives.h"

// The passes walk outward from the start, each a depth-first walk one level
// deeper than the last, reporting frontier sectors that pass the command's
// test. Three walks give the passes' results without re-walking every path:
//
// - Tests of the sector alone (u, l, p, i): the frontier of pass L that is new
//   is exactly the sectors L hops away, met in breadth-first order along the
//   path whose hops come first in slot order; one breadth-first search serves
//   every pass.
// - One-way warps (O) leave no depth marks, so a pass walks every walk of L
//   hops; only the first walk reaching a sector at depth L - 1 can report
//   anything, so each pass expands each sector once per depth.
// - Tests of the path (x, X): the depth-marked walk itself, minus re-entries
//   of a sector at the depth it was already expanded at, which change no mark
//   and report nothing new (unless the partner of an /X pair lies above the
//   re-entered sector, when they are walked once per partner); passes that no
//   pair left to report could be found in are not walked at all, and within a
//   pass only sectors from which such a pair lies within the hops left. The
//   pairs that could be reported are found once per search, as far out as the
//   passes need (pair_candidates.cpp), with the warps indexed once for all
//   searches until they change (warp_index.cpp).

namespace qv {

namespace {

constexpr int8_t kUnreached = 99;

// One row of the listing, built up and then written once. Colours are left
// out when ANSI is off, as AnsiPrint does; fields pad on the left like printf's
// "%4d" and "%3s".
class RowText {
 public:
  void clear() { size_ = 0; }
  std::string_view view() const { return std::string_view(text_, size_); }
  void Append(std::string_view t) {
    t = t.substr(0, sizeof text_ - size_);
    std::memcpy(text_ + size_, t.data(), t.size());
    size_ += t.size();
  }
  void Colour(const char* code) {
    if (!AnsiOn) return;
    Append("\x1b[");
    Append(code);
  }
  void Number(int n, int width) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    Pad(width - static_cast<int>(end - digits));
    Append(std::string_view(digits, end - digits));
  }
  // A field of at most four characters, up to its terminator.
  void Field(const char* f, int width) {
    std::string_view t(f, strnlen(f, 4));
    Pad(width - static_cast<int>(t.size()));
    Append(t);
  }

 private:
  void Pad(int n) {
    for (; n > 0 && size_ < sizeof text_; --n) text_[size_++] = ' ';
  }
  char text_[96];
  size_t size_ = 0;
};

void SetFlagsUnreached() {
  for (int16_t s = 1; s <= NumSectors; ++s) Sectors[s].Flag = kUnreached;
}

// ESC during a walk ends the search: every level then stops.
bool Aborted(EscapeTicker& ticker) {
  if (!ticker.Escape()) return false;
  NumFound = MaxFound;
  return true;
}

// Quantity block of a sector at column c, row y: its number, then one row per
// product, each row written at once.
void QuantityBlock(int16_t s, int c, int y) {
  const uint16_t* q = Sectora[s].Quantities;
  if (int{q[0]} + q[1] + q[2] == 0) return;
  static constexpr char kInitial[3] = {'F', 'O', 'E'};
  static constexpr const char* kColor[3] = {"1;32m", "1;33m", "1;35m"};
  if (!MoveTo(c, y)) return;
  RowText row;
  row.Colour("0;37m");
  row.Number(s, 4);
  ConWrite(row.view());
  for (int j = 0; j < 3; ++j) {
    if (!MoveTo(c, y + 1 + j)) return;
    row.clear();
    row.Colour("0;32m");
    const char label[4] = {' ', ' ', kInitial[j], ':'};
    row.Append(std::string_view(label, 4));
    row.Colour(kColor[j]);
    row.Number(q[j], 5);
    ConWrite(row.view());
  }
}

// Breadth-first layers from the start: serves the tests of the sector alone.
class LayerWalk {
 public:
  explicit LayerWalk(int16_t start) : start_(start) {}

  void Pass(int16_t level) {
    if (!built_ && !Build()) return;
    if (level >= static_cast<int16_t>(layer_begin_.size()) - 1) return;
    // These tests look at the sector alone, so the path is filled for a
    // reported sector, and at the end for the last sector looked at.
    int16_t unfilled = 0;
    for (int i = layer_begin_[level]; i < layer_begin_[level + 1]; ++i) {
      if (NumFound >= MaxFound || Aborted(ticker_)) break;
      int16_t s = order_[i];
      if (Sectors[s].Switch2 & PrintedSw) continue;
      unfilled = s;
      if (!PassesSearchTest(s, level)) continue;
      FillPath(s, level);
      unfilled = 0;
      ReportFound(s, level);
    }
    if (unfilled != 0) FillPath(unfilled, level);
  }

 private:
  // Each warp is looked at without a branch on whether it leads somewhere new.
  bool Build() {
    built_ = true;
    if (!IsSector(start_)) return false;
    const WarpIndex& index = CurrentWarpIndex();
    std::vector<uint8_t> avoided(NumSectors + 1);
    for (int16_t s = 1, last = NumSectors; s <= last; ++s)
      avoided[s] = (Sectors[s].Switch & AvoidedSw) != 0;
    parent_.assign(NumSectors + 1, -1);
    parent_[start_] = 0;
    order_.assign(static_cast<size_t>(NumSectors) + 1 + MaxWarps, 0);
    order_[0] = start_;
    size_t n = 1, head = 0;
    int16_t* parent = parent_.data();
    int16_t* order = order_.data();
    layer_begin_.assign(1, 0);
    for (int d = 0; d < kListSectors - 1 && head < n; ++d) {
      size_t end = n;
      layer_begin_.push_back(static_cast<int>(end));
      for (; head < end; ++head) {
        if (Aborted(ticker_)) return false;
        const int16_t u = order[head];
        for (int i = index.out_first[u]; i < index.out_first[u + 1]; ++i) {
          int16_t w = index.out[i];
          bool fresh = (parent[w] < 0) & !avoided[w];
          parent[w] = fresh ? u : parent[w];
          order[n] = w;
          n += fresh;
        }
      }
    }
    order_.resize(n);
    layer_begin_.push_back(static_cast<int>(n));
    return true;
  }

  void FillPath(int16_t s, int16_t level) {
    for (int d = level; d > 0; --d) {
      ListSector[d] = s;
      s = parent_[s];
    }
    ListSector[0] = s;
  }

  int16_t start_;
  bool built_ = false;
  std::vector<int16_t> parent_;
  std::vector<int16_t> order_;
  std::vector<int> layer_begin_;  // layer d is order_[layer_begin_[d] .. layer_begin_[d + 1])
  EscapeTicker ticker_;
};

// Walks of every length for /O: layer d lists each sector that some walk of d
// hops reaches, in the order of the first such walk, with that walk's parent.
class EveryWalk {
 public:
  explicit EveryWalk(int16_t start) {
    if (IsSector(start)) layers_.push_back({{start, -1}});
    seen_.assign(NumSectors + 1, -1);
  }

  void Pass(int16_t level) {
    if (layers_.empty()) return;
    while (static_cast<int>(layers_.size()) < level && !layers_.back().empty()) {
      if (!GrowLayer()) return;
    }
    if (static_cast<int>(layers_.size()) < level) return;
    const std::vector<Entry>& last = layers_[level - 1];
    for (size_t i = 0; i < last.size(); ++i) {
      int16_t prev = last[i].sector;
      bool filled = false;
      const int16_t* warps = Sectora[prev].WarpTo;
      for (int k = 0; k < MaxWarps && warps[k] > 0; ++k) {
        if (NumFound >= MaxFound || Aborted(ticker_)) return;
        int16_t s = warps[k];
        if (s > NumSectors || (Sectors[s].Switch & AvoidedSw)) continue;
        if (Sectors[s].Switch2 & PrintedSw) continue;
        if (!CheckOneWay(prev, s)) continue;
        if (!filled) FillPath(level - 1, static_cast<int>(i)), filled = true;
        ListSector[level] = s;
        ReportFound(s, level);
      }
    }
  }

 private:
  struct Entry {
    int16_t sector;
    int parent;  // index in the layer above
  };

  bool GrowLayer() {
    int16_t d = static_cast<int16_t>(layers_.size());
    const std::vector<Entry>& above = layers_.back();
    std::vector<Entry> next;
    for (size_t i = 0; i < above.size(); ++i) {
      if (Aborted(ticker_)) return false;
      ForEachWarp(above[i].sector, [&](int16_t w) {
        if (seen_[w] == d || (Sectors[w].Switch & AvoidedSw)) return;
        seen_[w] = d;
        next.push_back({w, static_cast<int>(i)});
      });
    }
    layers_.push_back(std::move(next));
    return true;
  }

  void FillPath(int d, int i) {
    for (; d >= 0; --d) {
      ListSector[d] = layers_[d][i].sector;
      i = layers_[d][i].parent;
    }
  }

  std::vector<std::vector<Entry>> layers_;
  std::vector<int16_t> seen_;
  EscapeTicker ticker_;
};

// The depth-marked walk for tests of the path (x, X). A sector entered where
// no sector that could still be reported lies within the hops left is not
// walked: its part of the walk reports nothing, and the marks it would leave
// only stop later entries that lie as far from every such sector.
class MarkedWalk {
 public:
  explicit MarkedWalk(int16_t start) : start_(start), candidates_(start) {}

  void Pass(int16_t level) {
    level_ = level;
    if (!candidates_.AnyBy(level)) return;
    ResetFlags();
    partners_.clear();
    if (!IsSector(start_) || Aborted(ticker_)) return;
    StartPass();
    if (Near(start_, 0)) Walk(start_, 0);
  }

 private:
  void Walk(int16_t v, int d) {
    ListSector[d] = v;
    if (live_[v]) Dead(v);
    bool partner_here = partner_live_[v] && d == partner_depth_;
    if (partner_live_[v] && d < partner_depth_) PartnerDead(v);
    if (Sectors[v].Flag == kUnreached) marked_.push_back(v);
    Sectors[v].Flag = static_cast<int8_t>(d + 1);
    Expand(v, d);
    if (partner_here) PartnerDead(v);
  }

  void Expand(int16_t v, int d) {
    const int16_t* warps = Sectora[v].WarpTo;
    int e = d + 1;
    for (int k = 0; k < MaxWarps && warps[k] > 0; ++k) {
      if (NumFound >= MaxFound || live_count_ == 0 || Aborted(ticker_)) return;
      int16_t w = warps[k];
      if (w > NumSectors || (Sectors[w].Switch & AvoidedSw)) continue;
      int flag = Sectors[w].Flag;
      if (e == level_) {
        if (e < flag) Frontier(w, e);
      } else if (e + 1 < flag) {
        if (!Near(w, e)) continue;
        NotePartner(w, e);
        Walk(w, e);
      } else if (e + 1 == flag && Near(w, e) && NewPartner(w, e)) {
        Walk(w, e);
      }
    }
  }

  void Frontier(int16_t s, int depth) {
    ListSector[depth] = s;
    if (Sectors[s].Switch2 & PrintedSw) return;
    if (!PassesSearchTest(s, static_cast<int16_t>(depth))) return;
    ReportFound(s, static_cast<int16_t>(depth));
    if (live_[s]) Dead(s);
  }

  // A candidate once expanded can no longer be met at the frontier, and one
  // reported is not reported again: when no candidate is left alive, the rest
  // of the pass reports nothing.
  void Dead(int16_t s) {
    live_[s] = 0;
    --live_count_;
  }

  // A partner expanded above its place can never stand there in this pass,
  // and one whose part of the walk at its place is done has had its pairs
  // tested; a candidate without a partner left is dead.
  void PartnerDead(int16_t p) {
    partner_live_[p] = 0;
    for (int i = partner_first_[p]; i < partner_first_[p + 1]; ++i) {
      int16_t s = partner_of_[i];
      if (live_[s] && --partners_left_[s] == 0) Dead(s);
    }
  }

  // True when a candidate not yet reported may lie within the hops left to
  // sector w entered at depth e.
  bool Near(int16_t w, int e) const {
    return to_candidate_.empty() || to_candidate_[w] <= level_ - e;
  }

  // Every pass starts with every sector unreached: the first as the walk
  // starts, the others once the sectors the last walk marked are put back.
  void ResetFlags() {
    if (!flags_set_) {
      SetFlagsUnreached();
      flags_set_ = true;
    }
    for (int16_t v : marked_) Sectors[v].Flag = kUnreached;
    marked_.clear();
  }

  // The candidates of this pass: those that may be reported by it and are not
  // yet reported, and their partners.
  void StartPass() {
    for (int16_t s : live_list_) live_[s] = 0;
    for (int16_t p : partner_list_) partner_live_[p] = 0;
    live_list_.clear(), partner_list_.clear();
    live_count_ = -1;  // not counted
    partner_depth_ = -1;
    if (live_.empty()) live_.assign(NumSectors + 1, 0), partner_live_.assign(NumSectors + 1, 0);
    if (!candidates_.known()) return;
    if (to_candidate_.empty()) to_candidate_.assign(NumSectors + 1, kFarHops);
    if (candidates_.partners().size() != pair_list_.size()) IndexPartners();
    queue_.clear();
    for (const auto& [first, s] : candidates_.list()) {
      if (Source(first) && to_candidate_[s] != 0) to_candidate_[s] = 0, queue_.push_back(s);
      if (first > level_ || (Sectors[s].Switch2 & PrintedSw)) continue;
      live_list_.push_back(s);
      live_[s] = 1;
    }
    live_count_ = static_cast<int>(live_list_.size());
    // Sector by sector while the passes reach few sectors; once every
    // candidate is known, or the sectors looked behind come to an eighth of
    // all, at once for every sector, and then from those that become live.
    if (AllKnown() && !from_all_known_) {
      AllHopsBack();
      from_all_known_ = true;
    } else if (all_at_once_) {
      if (!queue_.empty()) MoreHopsBack();
    } else if (looked_behind_ <= NumSectors / 8) {
      HopsBack();
    } else {
      AllHopsBack();
    }
    if (!candidates_.partners_known()) return;
    partner_depth_ = level_ - std::max<int>(Depth, 1);
    for (int16_t s : live_list_) {
      partners_left_[s] = static_cast<int16_t>(partner_end_[s] - partner_begin_[s]);
      for (int i = partner_begin_[s]; i < partner_end_[s]; ++i) {
        int16_t p = pair_list_[i].second;
        if (!partner_live_[p]) partner_live_[p] = 1, partner_list_.push_back(p);
      }
    }
  }

  // The partners of each candidate and the candidates of each partner, from
  // the pairs of the search known so far.
  void IndexPartners() {
    pair_list_ = candidates_.partners();
    std::sort(pair_list_.begin(), pair_list_.end());
    partner_begin_.assign(NumSectors + 1, 0), partner_end_.assign(NumSectors + 1, 0);
    for (int i = static_cast<int>(pair_list_.size()) - 1; i >= 0; --i)
      partner_begin_[pair_list_[i].first] = i;
    for (int i = 0; i < static_cast<int>(pair_list_.size()); ++i)
      partner_end_[pair_list_[i].first] = i + 1;
    partners_left_.assign(NumSectors + 1, 0);
    partner_first_.assign(NumSectors + 2, 0);
    for (const auto& [s, p] : pair_list_) ++partner_first_[p + 1];
    for (int16_t v = 1; v <= NumSectors + 1; ++v) partner_first_[v] += partner_first_[v - 1];
    partner_of_.assign(pair_list_.size(), 0);
    std::vector<int> fill(partner_first_.begin(), partner_first_.end() - 1);
    for (const auto& [s, p] : pair_list_) partner_of_[fill[p]++] = s;
  }

  // Hops to the nearest candidate live in a pass of this search so far (those
  // reported or expanded since only make the true hops to a live one larger),
  // brought down from the newly live ones in queue_ (hops 0), over warps
  // through sectors that are not avoided. A sector is looked behind only once
  // the walk could reach it with the hops to a candidate left (its key, the
  // hops from the start plus those to a candidate, is at most the pass):
  // before that, neither it nor a sector behind it is near one for the pass.
  // The sectors are taken by key, which never falls from a sector to the one
  // behind it, so each is looked behind once, with its hops exact.
  void HopsBack() {
    const WarpIndex& index = candidates_.index();
    const int16_t* from_start = candidates_.hops().data();
    const uint8_t* avoided = candidates_.avoided().data();
    const int beyond = candidates_.covered() + 1;  // not yet reached from the start
    int16_t* hops = to_candidate_.data();
    auto key_of = [&](int16_t v, int h) {
      return std::min((from_start[v] != kFarHops ? from_start[v] : beyond) + h, kLookBehind - 1);
    };
    for (int16_t s : queue_) later_[key_of(s, 0)].push_back(s);
    for (int key = 0; key <= level_; ++key) {
      std::vector<int16_t>& bucket = later_[key];
      for (size_t i = 0; i < bucket.size(); ++i) {
        int16_t v = bucket[i];
        if (++looked_behind_ > NumSectors / 8) {  // as much as looking behind every sector
          AllHopsBack();
          return;
        }
        int hv = hops[v];
        if ((avoided[v] && v != start_) || hv >= kListSectors) continue;
        int k = key_of(v, hv);
        if (k !=
            key) {  // come nearer since (and met in a nearer bucket), or farther from the start
          if (k > key) later_[k].push_back(v);
          continue;
        }
        const auto next = static_cast<int16_t>(hv + 1);
        for (int j = index.into_first[v]; j < index.into_first[v + 1]; ++j) {
          int16_t u = index.into[j];
          if (hops[u] <= next) continue;
          hops[u] = next;
          later_[std::max(key, key_of(u, next))].push_back(u);
        }
      }
      bucket.clear();
    }
  }

  bool AllKnown() const { return candidates_.covered() >= kListSectors - 1; }

  // The candidates the hops back are to: those live so far, and once every
  // candidate is known, all of them (no later pass then adds one).
  bool Source(int16_t first) const { return first <= level_ || AllKnown(); }

  // After AllHopsBack, the candidates that become live: the hops that come
  // nearer, from them.
  void MoreHopsBack() {
    const WarpIndex& index = candidates_.index();
    const uint8_t* avoided = candidates_.avoided().data();
    int16_t* hops = to_candidate_.data();
    for (size_t head = 0; head < queue_.size(); ++head) {
      int16_t v = queue_[head];
      if ((avoided[v] && v != start_) || hops[v] >= kListSectors) continue;
      const auto next = static_cast<int16_t>(hops[v] + 1);
      for (int j = index.into_first[v]; j < index.into_first[v + 1]; ++j) {
        int16_t u = index.into[j];
        if (hops[u] > next) hops[u] = next, queue_.push_back(u);
      }
    }
    queue_.clear();
  }

  // The hops from every sector to the nearest live candidate, by one
  // breadth-first search over the warps leading back from all of them, each
  // warp looked at without a branch on whether it comes nearer.
  void AllHopsBack() {
    all_at_once_ = true;
    const WarpIndex& index = candidates_.index();
    const uint8_t* avoided = candidates_.avoided().data();
    std::fill(to_candidate_.begin(), to_candidate_.end(), kFarHops);
    for (std::vector<int16_t>& bucket : later_) bucket.clear();
    int16_t* hops = to_candidate_.data();
    queue_.resize(static_cast<size_t>(NumSectors) + 1 + index.into.size());
    int16_t* queue = queue_.data();
    size_t n = 0;
    for (const auto& [first, s] : candidates_.list())
      if (Source(first) && hops[s] != 0) hops[s] = 0, queue[n++] = s;
    for (size_t head = 0; head < n; ++head) {
      int16_t v = queue[head];
      if ((avoided[v] && v != start_) || hops[v] >= kListSectors) continue;
      const auto next = static_cast<int16_t>(hops[v] + 1);
      for (int j = index.into_first[v]; j < index.into_first[v + 1]; ++j) {
        int16_t u = index.into[j];
        bool fresh = hops[u] == kFarHops;
        hops[u] = fresh ? next : hops[u];
        queue[n] = u;
        n += fresh;
      }
    }
    queue_.clear();
  }

  // /X with a partner more than one hop back: a sector entered at depth e
  // closer than Depth to the frontier, along a path whose hops from the
  // partner all lead back, is worth walking once for each partner.
  int PartnerDepth(int e) const {
    if (Command != 'X' || Depth < 2) return -1;
    int p = level_ - Depth;
    if (p < 0 || e <= p) return -1;
    return p;
  }

  bool PartnerWindowOpen(int16_t w, int e, int p) const {
    if (!candidates_.MayPartner(ListSector[p])) return false;
    if (!ListsWarp(w, ListSector[e - 1])) return false;
    for (int k = e - 1; k > p; --k)
      if (!ListsWarp(ListSector[k], ListSector[k - 1])) return false;
    return true;
  }

  void NotePartner(int16_t w, int e) {
    int p = PartnerDepth(e);
    if (p >= 0 && PartnerWindowOpen(w, e, p)) partners_.insert(Key(w, e, p));
  }

  bool NewPartner(int16_t w, int e) {
    int p = PartnerDepth(e);
    if (p < 0 || !PartnerWindowOpen(w, e, p)) return false;
    return partners_.insert(Key(w, e, p)).second;
  }

  uint64_t Key(int16_t w, int e, int p) const {
    return (static_cast<uint64_t>(w) << 32) | (static_cast<uint64_t>(e) << 16) |
           static_cast<uint16_t>(ListSector[p]);
  }

  static constexpr int16_t kFarHops = 0x7FFF;
  int16_t start_;
  int level_ = 0;
  PairCandidates candidates_;
  std::unordered_set<uint64_t> partners_;
  std::vector<int16_t> to_candidate_;   // empty: every sector may be near one (not yet known)
  std::vector<char> live_;              // candidates not yet expanded nor reported
  int live_count_ = -1;                 // their number; -1 when not counted
  std::vector<char> partner_live_;      // partners that may still stand at their place
  int partner_depth_ = -1;              // the partner's place on the path
  std::vector<int16_t> partners_left_;  // live partners of each live candidate
  std::vector<int> partner_first_;  // candidates of partner p: partner_of_[partner_first_[p] ..]
  std::vector<int16_t> partner_of_;
  std::vector<int16_t> queue_;
  std::vector<int16_t> live_list_, partner_list_;       // this pass's live_ and partner_live_
  std::vector<std::pair<int16_t, int16_t>> pair_list_;  // (candidate, partner), by candidate
  std::vector<int> partner_begin_, partner_end_;  // partners of s: pair_list_[begin[s] .. end[s])
  std::vector<int16_t> marked_;                   // sectors the walk marked in this pass
  bool flags_set_ = false;
  bool all_at_once_ = false;     // every sector has been looked behind at once
  bool from_all_known_ = false;  // and for every candidate, all being known
  int looked_behind_ = 0;        // sectors looked behind one by one
  static constexpr int kLookBehind = 2 * kListSectors;
  std::vector<int16_t> later_[kLookBehind];  // sectors to look behind at pass key
  EscapeTicker ticker_;
};

}  // namespace

bool PassesSearchTest(int16_t s, int16_t depth) {
  const SECTORS& r = Sectors[s];
  switch (Command) {
    case 'u':
      return !(r.Switch & ExploredSw);
    case 'x':
      return CrossTrade(ListSector[depth - 1], s) != 0;
    case 'X':
      return CrossTradeX(depth, s) != 0;
    case 'O':
      return CheckOneWay(ListSector[depth - 1], s) != 0;
    case 'l':
      return std::strncmp(r.Percentage, "   ", 3) == 0 && !(r.Switch & MergedSw) &&
             std::strncmp(r.PortType, "000", 3) != 0 && std::strncmp(r.PortType, "emt", 3) != 0 &&
             std::strncmp(r.PortType, "une", 3) != 0;
    case 'p':
      return CompareType(s) != 0;
    case 'i':
      return r.Counter != 0;
    default:
      return false;
  }
}

int16_t CheckOneWay(int16_t prev, int16_t s) {
  const int16_t* warps = Sectora[s].WarpTo;
  for (int slot = MaxWarps - 1; slot >= 0 && warps[slot] < 0; --slot)
    if (warps[slot] == -prev) return 1;
  return 0;
}

void DisplaySector(int16_t sector) {
  const SECTORS& s = Sectors[sector];
  const char* p = s.Percentage;
  const char* note = p[0] == ' ' && p[1] == ' ' && p[2] == ' ' ? s.Notation : p;
  RowText row;
  row.Colour(PortColor[SelectColor(sector)]);
  row.Number(sector, 4);
  row.Append(" ");
  row.Field(s.PortType, 3);
  row.Append(" ");
  row.Colour("1;36m");
  row.Field(note, 3);
  ConWrite(row.view());
}

void ReportFound(int16_t s, int16_t depth) {
  int c = (NumFound % MaxCol) * DisplayWidth + 1;
  for (int r = 1; r <= depth; ++r) {
    Con().GotoXY(c, r);
    DisplaySector(ListSector[r]);
  }
  ArrayIndex = static_cast<int16_t>(NumFound % MaxCol);
  GraphArray[ArrayIndex] = s;
  ++ArrayIndex;
  if (Command == 'x' || Command == 'X' || Command == 'p') {
    int cursor_row = Con().WhereY();
    int y = cursor_row >= 15 ? cursor_row + 1 : (Command == 'p' ? 13 : 16);
    if (Command != 'p') {
      int16_t partner = Depth == 0 ? ListSector[depth - 1] : ListSector[depth - Depth];
      QuantityBlock(partner, c, y);
    }
    QuantityBlock(s, c, y + 4);
  }
  Sectors[s].Switch2 |= PrintedSw;
  ++NumFound;
}

namespace {

template <typename Walker>
void RunPasses(Walker& walker) {
  do {
    ++SearchLevel;
    Con().GotoXY(34, 25);
    AnsiPrint("0;37m");
    ConPrintf("%2d", SearchLevel);
    if (EscapeWaiting()) {  // every pass starts with a look at the keyboard
      NumFound = MaxFound;
      break;
    }
    walker.Pass(SearchLevel);
  } while (NumFound < MaxFound && SearchLevel < MaxLevel);
}

}  // namespace

void RunSearchPasses(int16_t start) {
  if (Command != 0 && std::strchr("ulpi", Command) != nullptr) {
    LayerWalk walker(start);
    RunPasses(walker);
  } else if (Command == 'O') {
    EveryWalk walker(start);
    RunPasses(walker);
  } else {
    MarkedWalk walker(start);
    RunPasses(walker);
  }
}

void PreRecursive(int16_t start) {
  Con().ClrScr();
  Con().GotoXY(1, 25);
  AnsiPrint("0;37m");
  ConWrite("Press ESC to abort search. Level ");
  PrintSector(start);
  ClearFlag();
  SearchLevel = 0;
  NumFound = 0;
  if (Command == '&') {
    Command = PreCommand;
    start = PreSector;
    std::memcpy(InputLine, PrevPort, 4);
    MaxFound = static_cast<int16_t>(LastFound + MaxCol);
  } else {
    PreCommand = Command;
    PreSector = start;
    MaxFound = MaxCol;
  }
  if (Command == 'i' && IsolatedCount < MaxFound) MaxFound = IsolatedCount;
  if (Command == 'O') InitOneWays();
  LastFound = MaxFound;
  MaxLevel = 24;
  ArrayIndex = 0;
  RunSearchPasses(start);
  NoInfoMsg();
  if (Command == 'O') UndoOneWays();
}

}  // namespace qv
