// Physical properties of the residue-series rows: reciprocity of the two
// terminals, equal heights in both lists, the fall of the field with
// distance, and the reuse of the mode tables by later height pairs.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "modes/modes.h"
#include "residue/residue.h"
#include "residue_run.h"

namespace terfld {
namespace {

using test::ResidueRun;
using test::RunParameters;

struct Rows {
  std::vector<double> distances, fields;
};

Rows rowsOf(const ResidueRun& r) { return {r.distances(), r.fields()}; }

// Swapping the receiver and transmitter heights leaves the field unchanged:
// the mode sum holds the two height gains symmetrically. The receiver and
// transmitter lists hold the same heights in different orders, so each
// pair (a, b) meets its mirror (b, a) with the roles of the lists swapped.
// The two sums add the same numbers in another order, which changes only
// the last bits; the walk ends at the same distances, but for those bits.
TEST(ResidueField, ReciprocityOfTheTerminals) {
  const double hr[] = {3000.0, 0.0, 500.0, 1000.0};
  const double ht[] = {500.0, 3000.0, 0.0, 1000.0};
  ResidueRun r(RunParameters{}, {3000.0, 0.0, 500.0, 1000.0}, {500.0, 3000.0, 0.0, 1000.0});
  r.walk(10.0, 1000.0, 10.0, 0);
  Rows rows[4][4];
  int4 ICALL = 1;
  for (int4 LR = 1; LR <= 4; ++LR) {
    for (int4 LT = 1; LT <= 4; ++LT) {
      r.pair(ICALL, LR, LT);
      ICALL = 2;
      rows[LR - 1][LT - 1] = rowsOf(r);
    }
  }
  for (int4 i = 0; i < 4; ++i) {
    for (int4 j = 0; j < 4; ++j) {
      // The mirror of (hr[i], ht[j]) is the pair with hr = ht[j], ht = hr[i].
      int4 mi = 0, mj = 0;
      while (hr[mi] != ht[j]) ++mi;
      while (ht[mj] != hr[i]) ++mj;
      SCOPED_TRACE(testing::Message() << "hr " << hr[i] << " m, ht " << ht[j] << " m");
      const Rows& a = rows[i][j];
      const Rows& b = rows[mi][mj];
      ASSERT_FALSE(a.distances.empty());
      ASSERT_EQ(a.distances.size(), b.distances.size());
      for (std::size_t n = 0; n < a.fields.size(); ++n) {
        // A last distance moved by DSHIFT carries the last bits of EPS.
        EXPECT_NEAR(a.distances[n], b.distances[n], 1e-9 * a.distances[n]);
        EXPECT_NEAR(a.fields[n], b.fields[n], 0.01) << a.distances[n] << " km";
      }
    }
  }
}

// A pair whose partner (the same heights the other way round) came first
// takes the partner's sums where its exponents have their bits, and with
// them the fields of their rows: its distances and fields must have every
// bit they have when the pair is computed with nothing kept, on a linear
// and a geometric walk.
TEST(ResidueField, APairAfterItsPartnerHasTheBitsItHasAlone) {
  for (const int4 loglin : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "LOGLIN " << loglin);
    ResidueRun r(RunParameters{}, {2.5, 50.0, 10.0}, {50.0, 2.5, 10.0});
    if (loglin == 0) {
      r.walk(10.0, 1000.0, 10.0, 0);
    } else {
      r.walk(1.0, 2000.0, 1.079801030, 1);
    }
    r.pair(1, 1, 1);  // (2.5, 50): its sums are kept for (50, 2.5)
    r.pair(2, 2, 2);  // (50, 2.5), taking them
    const Rows afterPartner = rowsOf(r);
    r.pair(2, 2, 2);  // (50, 2.5) alone
    const Rows alone = rowsOf(r);
    ASSERT_FALSE(alone.fields.empty());
    ASSERT_EQ(afterPartner.distances.size(), alone.distances.size());
    for (std::size_t n = 0; n < alone.fields.size(); ++n) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(afterPartner.distances[n]),
                std::bit_cast<std::uint64_t>(alone.distances[n]));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(afterPartner.fields[n]),
                std::bit_cast<std::uint64_t>(alone.fields[n]))
          << alone.distances[n] << " km";
    }
  }
}

// A height in both lists is reached once and filed under both, so its
// receiver and transmitter height gains are the same numbers: with the
// other terminal on the ground (ln h = 0 exactly) the pairs (h, 0) and
// (0, h) then add the same terms in the same order and agree to the bit.
TEST(ResidueField, EqualHeightsGiveIdenticalGains) {
  for (double h : {200.0, 2500.0, 6000.0}) {
    SCOPED_TRACE(h);
    ResidueRun r(RunParameters{}, {0.0, h}, {h, 0.0});
    r.walk(50.0, 800.0, 50.0, 0);
    r.pair(1, 2, 2);
    const Rows high = rowsOf(r);
    const double lossHigh = TERMCOM.CLOSS;
    r.pair(2, 1, 1);
    ASSERT_FALSE(high.distances.empty());
    EXPECT_EQ(rowsOf(r).distances, high.distances);
    EXPECT_EQ(rowsOf(r).fields, high.fields);
    EXPECT_EQ(TERMCOM.CLOSS, lossHigh);
  }
}

// The order of a height list does not matter: the heights are sorted, swept
// upward once, and each result is filed under the height's own index.
TEST(ResidueField, OrderOfTheHeightListsDoesNotMatter) {
  auto rowsByHeight = [](std::initializer_list<double> hr, const int4 (&index)[3]) {
    ResidueRun r(RunParameters{}, hr, {4000.0});
    r.walk(50.0, 600.0, 50.0, 0);
    std::vector<Rows> rows;
    for (int4 k = 0; k < 3; ++k) {
      r.pair(k == 0 ? 1 : 2, index[k], 1);
      rows.push_back(rowsOf(r));
    }
    return rows;
  };
  const std::vector<Rows> up = rowsByHeight({0.0, 800.0, 4000.0}, {1, 2, 3});
  const std::vector<Rows> down = rowsByHeight({4000.0, 800.0, 0.0}, {3, 2, 1});
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(down[k].distances, up[k].distances);
    EXPECT_EQ(down[k].fields, up[k].fields);
  }
}

// Each distinct height is carried up once per mode: a transmitter list that
// only repeats receiver heights costs no profile evaluation beyond the
// receivers' own. The
// eigenvalue searches are the same in both runs, so the counts are equal.
TEST(ResidueField, SharedHeightsAreIntegratedOnce) {
  auto setUpCost = [](std::initializer_list<double> hr, std::initializer_list<double> ht) {
    ResidueRun r(RunParameters{}, hr, ht);
    r.walk(500.0, 500.0, 10.0, 0);
    forgetKeptModes();
    const std::uint64_t before = qprofCalls();
    r.pair(1, 1, 1);
    return qprofCalls() - before;
  };
  const std::uint64_t receiversOnly = setUpCost({500.0, 2000.0}, {500.0});
  EXPECT_EQ(setUpCost({500.0, 2000.0}, {2000.0, 500.0}), receiversOnly);
  EXPECT_EQ(setUpCost({2000.0}, {500.0, 2000.0}), receiversOnly);
  EXPECT_GT(receiversOnly, setUpCost({0.0}, {0.0})) << "the sweep to 2 km costs something";
}

// Later pairs of a run reuse the mode tables of the first: no profile
// evaluation at all, and the same rows as a fresh set-up gives.
TEST(ResidueField, LaterPairsReuseTheModeTables) {
  ResidueRun r(RunParameters{}, {0.0, 1500.0}, {0.0, 300.0});
  r.walk(50.0, 800.0, 50.0, 0);
  r.pair(1, 2, 2);
  const Rows fresh = rowsOf(r);
  r.pair(2, 1, 1);
  const std::uint64_t before = qprofCalls();
  r.pair(2, 2, 2);
  EXPECT_EQ(qprofCalls(), before);
  EXPECT_EQ(rowsOf(r).distances, fresh.distances);
  EXPECT_EQ(rowsOf(r).fields, fresh.fields);
}

// Beyond the near zone the ground wave between terminals on the ground
// only weakens with distance: the first mode dominates and decays.
TEST(ResidueField, FieldFallsWithDistance) {
  for (double FREQ : {0.3, 1.0, 10.0}) {
    SCOPED_TRACE(FREQ);
    RunParameters run;
    run.FREQ = FREQ;
    ResidueRun r(run, {0.0}, {0.0});
    r.walk(100.0, 2000.0, 50.0, 0);
    r.pair(1, 1, 1);
    const std::vector<double> D = r.distances(), E = r.fields();
    ASSERT_EQ(E.size(), 39u);
    for (std::size_t n = 1; n < E.size(); ++n) EXPECT_LT(E[n], E[n - 1]) << D[n] << " km";
  }
}

}  // namespace
}  // namespace terfld
