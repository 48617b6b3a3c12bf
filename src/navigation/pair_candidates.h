#pragma once
// The sectors a pair search (/x, /X) could still report, each with the first
// pass that could report it. A pass earlier than every candidate that is not
// yet reported has nothing to report, and its walk changes nothing else, so
// the engine need not walk it.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

struct PartnerGroups;
struct WarpIndex;

// What the pair tests look at in each sector: its port's signature (see
// pair_candidates.cpp) and whether it is avoided (1; sector 0 counts as one).
struct PortScan {
  std::vector<int16_t> sig;
  std::vector<uint8_t> avoided;
};

class PairCandidates {
 public:
  // For Command ('x' or 'X', with SubCommand and Depth) from start.
  explicit PairCandidates(int16_t start);
  // True when a candidate not yet reported could be reported by pass level.
  // False when sector p cannot be the partner of any pair of the kind: no
  // reachable trading port pairs with it.
  bool MayPartner(int16_t p) const { return p_ok_.empty() || p_ok_[p]; }
  // The first passes are walked without asking: they are short.
  bool AnyBy(int16_t level);
  // Once AnyBy has looked at them: the candidates, (first pass, sector), in
  // the order of the first pass.
  bool known() const { return found_; }
  const std::vector<std::pair<int16_t, int16_t>>& list() const { return earliest_; }
  // Once known: the last pass the candidates are known for, the hops from the
  // start to each sector (0x7FFF when unreached or farther than the passes
  // covered), and the warps' index.
  int16_t covered() const { return covered_; }
  const std::vector<int16_t>& hops() const { return hops_; }
  const WarpIndex& index() const { return *index_; }
  // Once known: 1 for each avoided sector.
  const std::vector<uint8_t>& avoided() const { return scan_.avoided; }
  // When every candidate's partners are known: (candidate, partner) for each
  // sector that can stand at the partner's place (the one a sector is reached
  // from) in a pair with it, for the passes covered; the list only grows.
  bool partners_known() const { return partners_known_; }
  const std::vector<std::pair<int16_t, int16_t>>& partners() const { return partners_; }

 private:
  static constexpr int16_t kFirstCheckedPass = 4;
  void Find();
  std::vector<int16_t> Scan();
  void GrowTo(int16_t h, bool pairs);
  void PairsOf(size_t begin, size_t end);
  void Cover(int16_t level);
  void FromKinds(const std::vector<int16_t>& hops, int16_t level);

  int16_t start_;
  bool found_ = false;
  int16_t covered_ = 0;  // the candidates are known for the passes up to this one
  int covers_ = 0;       // times they have been looked for
  std::vector<char> p_ok_;
  std::vector<int16_t> hops_;
  const WarpIndex* index_ = nullptr;
  std::vector<int16_t> reached_;  // the sectors reached from the start, nearest first
  size_t grown_ = 0;              // reached_ before this have had their warps followed
  std::vector<int16_t> first_;    // first pass of each candidate with a partner reached from
  PortScan scan_;
  std::shared_ptr<const PartnerGroups> groups_;
  bool odd_ = false;  // a trading port of no class: every port may pair
  bool partners_known_ = false;
  std::vector<std::pair<int16_t, int16_t>> partners_;
  std::vector<std::pair<int16_t, int16_t>> earliest_;  // (first pass, sector), by pass
};

}  // namespace qv
