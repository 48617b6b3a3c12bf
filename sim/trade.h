#pragma once
// Port economics: what a port asks or pays for a lot, and how it haggles.
//
// The haggling rule: the port has a best price it would still take, a few
// percent better for the trader than its first price, and a little patience.
// The margin is the port's own for each product (its temper), so a trader who
// has learned it can use it again; the patience changes from one negotiation
// to the next. An offer within the best price is taken at
// once. A greedier offer draws a counter-offer that creeps towards half the
// margin, then a final offer; after the final offer only an offer within the
// best price is taken. An absurd offer, or one greedier than the trader's own
// previous offer, ends the talk. A negotiator who closes in on the port's
// counters from above (or learns the best price with a psychic probe) beats
// the first price; one who takes the first price gains nothing, and one who
// asks too much goes away empty-handed.
#include <cstdint>
#include <string>

#include "sim/universe.h"

namespace qv::sim {

enum class Side { kPortBuys, kPortSells };

// Unit price in thousandths of a credit; the lot's price is this times the
// holds, rounded down.
int64_t UnitPriceMilli(const Port& port, int product, Side side);
int32_t LotPrice(const Port& port, int product, Side side, int32_t holds);

struct HaggleReply {
  enum Kind { kCounter, kFinal, kAccept, kReject } kind = kCounter;
  int32_t price = 0;   // counter or final price; the agreed amount on kAccept
  std::string phrase;  // the port's sentence for kAccept and kReject
};

class Haggle {
 public:
  // temper: the port's own number for the product, deciding the margin;
  // mood: this negotiation's, deciding the patience and the wording.
  Haggle(Side side, int32_t first_price, uint64_t temper, uint64_t mood);

  int32_t first_price() const { return first_; }
  int32_t price() const { return price_; }  // what "Your offer [N]" shows
  int32_t best() const { return best_; }
  bool final_offered() const { return final_given_; }

  HaggleReply Offer(int32_t amount);
  // The psychic probe's estimate of how an offer compares with the best
  // price, in hundredths of a percent: offer / best when the port buys, best /
  // offer when it sells (100.00 % is the best price itself).
  int32_t ProbePercent(int32_t amount) const;

 private:
  int64_t Gain(int64_t amount) const { return (amount - first_) * dir_; }
  std::string RefusalPhrase(int kind) const;
  std::string AcceptPhrase(int32_t amount) const;

  Side side_;
  int dir_;  // +1: more is better for the trader (port buys); -1: less is
  int32_t first_;
  int32_t span_;
  int32_t best_;
  int32_t price_;
  int rounds_;
  int round_ = 0;
  bool final_given_ = false;
  bool has_previous_ = false;
  int32_t previous_ = 0;
  uint64_t mood_;
};

}  // namespace qv::sim
