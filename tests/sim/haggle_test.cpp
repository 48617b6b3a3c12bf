// The ports' haggling rule: who can beat it and who cannot.
#include <gtest/gtest.h>

#include "sim/trade.h"

namespace qv::sim {
namespace {

using Kind = HaggleReply::Kind;

TEST(Haggle, AnOfferWithinTheBestPriceIsTakenAtOnce) {
  for (Side side : {Side::kPortBuys, Side::kPortSells}) {
    Haggle h(side, 1000, 7, 7);
    int32_t best = h.best();
    EXPECT_NE(best, 1000);
    HaggleReply r = h.Offer(best);
    EXPECT_EQ(r.kind, Kind::kAccept);
    EXPECT_EQ(r.price, best);
  }
}

TEST(Haggle, FirstPriceIsAlwaysTaken) {
  for (uint64_t mood = 0; mood < 50; ++mood) {
    EXPECT_EQ(Haggle(Side::kPortBuys, 433, mood, mood).Offer(433).kind, Kind::kAccept);
    EXPECT_EQ(Haggle(Side::kPortSells, 113, mood, mood).Offer(113).kind, Kind::kAccept);
  }
}

TEST(Haggle, BestPriceLiesFourToTenPercentBetterForTheTrader) {
  for (uint64_t mood = 0; mood < 200; ++mood) {
    Haggle buys(Side::kPortBuys, 10000, mood, mood);
    EXPECT_GE(buys.best(), 10400);
    EXPECT_LE(buys.best(), 11000);
    Haggle sells(Side::kPortSells, 10000, mood, mood);
    EXPECT_LE(sells.best(), 9600);
    EXPECT_GE(sells.best(), 9000);
  }
}

// The margin is the port's own: whatever the negotiation's mood, the best
// price for the same first price is the same, so it can be learned.
TEST(Haggle, TheMarginIsThePortsOwnAcrossNegotiations) {
  for (uint64_t temper : {1u, 17u, 60u}) {
    Haggle first(Side::kPortSells, 10000, temper, 1);
    for (uint64_t mood = 2; mood < 40; ++mood)
      EXPECT_EQ(Haggle(Side::kPortSells, 10000, temper, mood).best(), first.best());
  }
  EXPECT_NE(Haggle(Side::kPortBuys, 10000, 1, 5).best(),
            Haggle(Side::kPortBuys, 10000, 2, 5).best());
}

TEST(Haggle, CountersCreepTowardsHalfTheMarginThenAFinalOffer) {
  Haggle h(Side::kPortBuys, 10000, 5, 5);
  int32_t greedy = h.best() + 500;
  int32_t last = h.first_price();
  int counters = 0;
  HaggleReply r;
  for (;;) {
    r = h.Offer(greedy);
    if (r.kind != Kind::kCounter) break;
    EXPECT_GE(r.price, last);
    EXPECT_LT(r.price, h.best());
    last = r.price;
    ++counters;
  }
  EXPECT_GE(counters, 2);
  EXPECT_LE(counters, 4);
  ASSERT_EQ(r.kind, Kind::kFinal);
  EXPECT_EQ(r.price, 10000 + (h.best() - 10000) / 2);
  EXPECT_EQ(h.price(), r.price) << "the offer prompt shows the final price";
  // After the final offer the port takes an offer within its best price only.
  EXPECT_EQ(h.Offer(greedy).kind, Kind::kReject);
}

TEST(Haggle, AfterTheFinalOfferAnOfferWithinTheBestIsStillTaken) {
  Haggle h(Side::kPortSells, 10000, 11, 11);
  HaggleReply r;
  do {
    r = h.Offer(h.best() - 300);
  } while (r.kind == Kind::kCounter);
  ASSERT_EQ(r.kind, Kind::kFinal);
  r = h.Offer(h.best());
  EXPECT_EQ(r.kind, Kind::kAccept);
  EXPECT_EQ(r.price, h.best());
}

TEST(Haggle, BreakOffPhrases) {
  struct Case {
    Side side;
    std::vector<int32_t> offers;  // relative to the first price of 1000
    std::string phrase_end;
  };
  std::vector<Case> cases = {
      {Side::kPortBuys, {2000}, "half that much!"},
      {Side::kPortSells, {500}, "make me sick."},
  };
  for (const Case& c : cases) {
    Haggle h(c.side, 1000, 3, 3);
    HaggleReply r;
    for (int32_t o : c.offers) r = h.Offer(o);
    EXPECT_EQ(r.kind, Kind::kReject);
    EXPECT_TRUE(r.phrase.ends_with(c.phrase_end)) << r.phrase;
  }
  // An offer greedier than one's own last offer ends the talk with one of the
  // game's break-off sentences.
  const std::vector<std::string> kBreakOffs = {
      "Get lost...",   "Now get lost.",    "business with you.", "drop back by.",
      "make me sick.", "Get out of here!", "value your life!"};
  for (uint64_t mood = 0; mood < 14; ++mood) {
    Haggle h(Side::kPortBuys, 1000, mood, mood);
    ASSERT_EQ(h.Offer(1200).kind, Kind::kCounter);
    HaggleReply r = h.Offer(1300);
    ASSERT_EQ(r.kind, Kind::kReject);
    bool known = false;
    for (const auto& p : kBreakOffs) known |= r.phrase.ends_with(p);
    EXPECT_TRUE(known) << r.phrase;
  }
}

TEST(Haggle, PhrasesNeverContainAnotherReplysWords) {
  // A reader that sorts the port's replies by these phrases must not be misled.
  const std::vector<std::string> kReplyWords = {"Your offer", "them for", "final offer is",
                                                "empty cargo holds.", "P-Probe"};
  for (uint64_t mood = 0; mood < 30; ++mood) {
    for (Side side : {Side::kPortBuys, Side::kPortSells}) {
      std::vector<std::string> phrases;
      Haggle a(side, 1000, mood, mood);
      phrases.push_back(a.Offer(side == Side::kPortBuys ? 2000 : 400).phrase);
      Haggle b(side, 1000, mood, mood);
      phrases.push_back(b.Offer(1000).phrase);
      Haggle c(side, 1000, mood, mood);
      phrases.push_back(c.Offer(c.best()).phrase);
      for (const auto& p : phrases) {
        for (const auto& w : kReplyWords) EXPECT_EQ(p.find(w), std::string::npos) << p;
      }
    }
  }
}

TEST(Haggle, ProbeReportsTheOfferAgainstTheBestPrice) {
  Haggle sells(Side::kPortSells, 1000, 20, 20);
  EXPECT_EQ(sells.ProbePercent(sells.best()), 10000);
  EXPECT_LT(sells.ProbePercent(1000), 10000);
  Haggle buys(Side::kPortBuys, 1000, 20, 20);
  EXPECT_EQ(buys.ProbePercent(buys.best()), 10000);
  EXPECT_EQ(buys.ProbePercent(buys.best() / 2), 5000);
  // What the psychic-probe reader makes of it: buying, best = offer * pct;
  // selling, best = offer / pct.
  int32_t offer = 1000;
  EXPECT_NEAR(offer * sells.ProbePercent(offer) / 10000.0, sells.best(), 1);
  offer = 1050;
  EXPECT_NEAR(offer * 10000.0 / buys.ProbePercent(offer), buys.best(), 1);
}

// The Part's plain method: open a share above (or below) the price and close
// in by shrinking steps; after a final offer, split the difference.
int64_t PlainNegotiator(Side side, int32_t first, uint64_t mood, bool* done) {
  int sign = side == Side::kPortSells ? 1 : -1;  // Buy = 1, Sell = -1 as the trader sees it
  Haggle h(side, first, mood, mood);
  int64_t amount = first - (int64_t{first} * sign) / 8;
  int64_t inc = std::max<int64_t>(1, amount * 15 / 1000) * sign;
  amount -= inc;
  for (int count = 1; count < 50; ++count) {
    amount += std::llabs(inc) > count ? inc / count : sign;
    HaggleReply r = h.Offer(static_cast<int32_t>(amount));
    if (r.kind == Kind::kAccept) {
      *done = true;
      return r.price;
    }
    if (r.kind == Kind::kReject) break;
    if (r.kind == Kind::kFinal) {
      amount = (amount + r.price) / 2 + inc / (count + 1);
      r = h.Offer(static_cast<int32_t>(amount));
      *done = r.kind == Kind::kAccept;
      return *done ? r.price : 0;
    }
  }
  *done = false;
  return 0;
}

TEST(Haggle, AGoodNegotiatorBeatsTheFirstPriceAndAPoorOneCannot) {
  int plain_deals = 0, greedy_deals = 0;
  int64_t plain_gain = 0, memory_gain = 0;
  const int32_t first = 4000;
  for (uint64_t mood = 0; mood < 300; ++mood) {
    // Poor: takes the first price (gains nothing) or sticks to a greedy ask.
    Haggle taker(Side::kPortBuys, first, mood, mood);
    EXPECT_EQ(taker.Offer(first).price, first);
    Haggle greedy(Side::kPortBuys, first, mood, mood);
    HaggleReply r;
    do {
      r = greedy.Offer(first * 115 / 100);
    } while (r.kind == Kind::kCounter || r.kind == Kind::kFinal);
    greedy_deals += r.kind == Kind::kAccept;

    // Good: the plain method.
    bool done = false;
    int64_t got = PlainNegotiator(Side::kPortBuys, first, mood, &done);
    if (done) {
      ++plain_deals;
      plain_gain += got - first;
      EXPECT_GT(got, first);
    }
    // Good: learns the best price with the probe and asks exactly that.
    Haggle probe(Side::kPortBuys, first, mood, mood);
    int32_t pct = probe.ProbePercent(first);
    int32_t learned = static_cast<int32_t>(int64_t{first} * 10000 / pct);
    Haggle again(Side::kPortBuys, first, mood, mood);
    r = again.Offer(learned);
    ASSERT_EQ(r.kind, Kind::kAccept);
    memory_gain += r.price - first;
  }
  EXPECT_EQ(greedy_deals, 0);
  EXPECT_GT(plain_deals, 60);
  EXPECT_GT(plain_gain, 0);
  EXPECT_GT(memory_gain, int64_t{300} * first * 4 / 100);
}

TEST(Haggle, PricesFollowThePortsStock) {
  Port p;
  p.port_class = 1;  // BBS
  p.capacity = {1000, 1000, 1000};
  p.quantity = {1000, 1000, 1000};
  p.price_permille = {1000, 1000, 1000};
  int32_t full_sell = LotPrice(p, kEquipment, Side::kPortSells, 10);
  int32_t full_buy = LotPrice(p, kFuelOre, Side::kPortBuys, 10);
  p.quantity = {200, 200, 200};
  EXPECT_GT(LotPrice(p, kEquipment, Side::kPortSells, 10), full_sell) << "scarce goods cost more";
  EXPECT_LT(LotPrice(p, kFuelOre, Side::kPortBuys, 10), full_buy) << "a sated port pays less";
  EXPECT_GE(LotPrice(p, kFuelOre, Side::kPortBuys, 0), 1);
}

}  // namespace
}  // namespace qv::sim
