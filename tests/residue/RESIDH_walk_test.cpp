// The distance walk of the residue series: which rows a call fills, where
// it leaves DM, and how it ends when the series does not settle, when a
// term is too big or too small, and when the distance does not decrease.
// Expected rows follow from the walk's rules by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "residue_run.h"

namespace terfld {
namespace {

using test::kUntouched;
using test::ListingCapture;
using test::ResidueRun;
using test::RunParameters;

// 10 MHz over sea, both terminals on the ground: the first and ninth modes
// are 50 dB apart from about 35 km on, so the series settles at every
// distance from 100 km outward.
RunParameters tenMegahertz() {
  RunParameters run;
  run.FREQ = 10.0;
  return run;
}

std::vector<double> arithmetic(double from, double to, double step) {
  std::vector<double> v;
  for (double d = from; d <= to; d += step) v.push_back(d);
  return v;
}

struct WalkCase {
  double DMIN, DMAX, DSTEP;
  int4 LOGLIN;
  std::vector<double> rows;  // DA(NA..100), increasing
  double DM;
  const char* source;
};

const WalkCase kWalks[] = {
    {500.0, 500.0, 10.0, 0, {500.0}, 500.0, "DMAX = DMIN: one row, DM = DMAX"},
    {100.0, 800.0, 2.0, 1, {100.0, 200.0, 400.0, 800.0}, 100.0,
     "geometric step 2 reaches DMIN exactly, no clamp"},
    {100.0, 200.0, 30.0, 0, {100.0, 110.0, 140.0, 170.0, 200.0}, 100.0,
     "arithmetic step 30: 80 is clamped to DMIN and computed as the last row"},
    {100.0, 1000.0, 5.0, 0, arithmetic(505.0, 1000.0, 5.0), 505.0,
     "hand: 181 distances, the walk stops after row 1 at 1000 - 99*5 = 505 km"},
    {100.0, 300.0, 1000.0, 0, {100.0, 300.0}, 100.0,
     "hand: a step past DMIN is clamped to it at once"},
};

TEST(ResidueWalk, RowsAndBoundaryDistance) {
  ResidueRun r(tenMegahertz(), {0.0}, {0.0});
  for (const auto& c : kWalks) {
    SCOPED_TRACE(c.source);
    r.walk(c.DMIN, c.DMAX, c.DSTEP, c.LOGLIN);
    r.pair(1, 1, 1);
    EXPECT_EQ(r.NA, 101 - static_cast<int4>(c.rows.size()));
    EXPECT_EQ(r.distances(), c.rows);
    EXPECT_EQ(r.DM(1, 1), c.DM);
  }
}

// Every loss of a pair is the loss constant minus the field. Both terminals
// on the ground, vertical: CLOSS = 10 log10(4 k^2) + 169.542 with k in rad/m.
TEST(ResidueWalk, LossIsLossConstantMinusField) {
  ResidueRun r(tenMegahertz(), {0.0}, {0.0});
  r.walk(100.0, 1000.0, 100.0, 0);
  r.pair(1, 1, 1);
  const double k = 10.0E6 * 2.094395E-8;
  // TLCON's series branch at x = 0 gives g = 2 exactly; only log10 rounds.
  EXPECT_NEAR(TERMCOM.CLOSS, 10.0 * std::log10(4.0 * k * k) + 169.542, 1e-12);
  ASSERT_EQ(r.NA, 91);
  for (int4 n = r.NA; n <= 100; ++n) EXPECT_EQ(r.BL(n), TERMCOM.CLOSS - r.EDB(n)) << n;
}

// Horizontal polarisation with a terminal on the ground: the dipole there
// does not radiate, CLOSS = 1000, and each loss is 1000 - field.
TEST(ResidueWalk, HorizontalOnTheGroundLosesAThousandMinusField) {
  RunParameters run = test::horizontalLandDeck();
  ResidueRun r(run, {0.0, 50.0}, {0.0});
  r.walk(200.0, 1000.0, 200.0, 0);
  for (int4 LR : {1, 2}) {
    SCOPED_TRACE(LR);
    r.pair(LR == 1 ? 1 : 2, LR, 1);
    EXPECT_EQ(TERMCOM.CLOSS, 1000.0);
    ASSERT_LE(r.NA, 100);
    for (int4 n = r.NA; n <= 100; ++n) EXPECT_EQ(r.BL(n), 1000.0 - r.EDB(n)) << n;
  }
}

// A term whose real logarithm reaches 500 at the first distance (here a
// negative distance, where exp(-1000 d SM1) grows): the call returns with no
// row (NA = 101; with NA = 100 the driver would print row 100 holding
// another pair's field) and writes neither DM nor the field and loss of row
// 100.
TEST(ResidueWalk, TooBigAtTheFirstDistanceGivesNoRow) {
  ResidueRun r(RunParameters{}, {0.0}, {0.0});
  r.walk(-200000.0, -200000.0, 10.0, 0);
  r.EDB(100) = kUntouched;
  r.BL(100) = kUntouched;
  r.pair(1, 1, 1);
  EXPECT_EQ(r.NA, 101);
  EXPECT_EQ(r.DA(100), -200000.0);
  EXPECT_EQ(r.DM(1, 1), kUntouched);
  EXPECT_EQ(r.EDB(100), kUntouched);
  EXPECT_EQ(r.BL(100), kUntouched);
}

// Too big at a later distance: that row is dropped and the walk ends at the
// row before, still without writing DM.
TEST(ResidueWalk, TooBigLaterDropsTheRowAndLeavesDm) {
  ResidueRun r(tenMegahertz(), {0.0}, {0.0});
  r.walk(-1.0E6, 500.0, 200500.0, 0);
  r.pair(1, 1, 1);
  EXPECT_EQ(r.NA, 100);
  EXPECT_EQ(r.distances(), std::vector<double>{500.0});
  EXPECT_EQ(r.DM(1, 1), kUntouched);
}

// A series that does not settle at the only distance: there is no row above
// it to fall back to, so the walk ends with no row and leaves DM alone. At
// 5 km nine modes are far from enough.
TEST(ResidueWalk, NoConvergenceAtTheOnlyDistanceGivesNoRow) {
  ResidueRun r(RunParameters{}, {0.0}, {0.0});
  r.walk(5.0, 5.0, 10.0, 0);
  r.pair(1, 1, 1);
  EXPECT_EQ(r.NA, 101);
  EXPECT_EQ(r.DM(1, 1), kUntouched);
  EXPECT_EQ(RUNCOM.M, 9);
}

// Regression: a sum that does not settle at the first of several distances
// would move back into the gap to the row above, and row 100 has none (it
// read past the end of DA). Beyond DH the nine modes settle, so only a
// distance without a value (NaN) gets there; the walk ends with no row and
// leaves DM alone.
TEST(ResidueWalk, NoConvergenceAtTheFirstOfSeveralDistancesGivesNoRow) {
  ResidueRun r(RunParameters{}, {0.0}, {0.0});
  r.walk(10.0, std::nan(""), 10.0, 0);
  r.pair(1, 1, 1);
  EXPECT_EQ(r.NA, 101);
  EXPECT_EQ(r.DM(1, 1), kUntouched);
}

// Below the distance where the modes separate the walk stops at the first
// distance that does not settle; rows above it stay, and DM is the smallest
// distance with a settled (or Aitken) row.
TEST(ResidueWalk, StopsWhereTheSeriesNoLongerSettles) {
  ResidueRun r(RunParameters{}, {0.0}, {0.0});
  r.walk(10.0, 300.0, 10.0, 0);
  r.pair(1, 1, 1);
  ASSERT_LE(r.NA, 100);
  EXPECT_GT(r.NA, 71) << "some distances above 10 km did not settle";
  EXPECT_GT(r.DA(r.NA), 10.0);
  EXPECT_EQ(r.DM(1, 1), r.DA(r.NA)) << "DM is the last distance reached";
  for (int4 n = r.NA + 1; n <= 100; ++n) EXPECT_LT(r.DA(n - 1), r.DA(n)) << n;
}

// Regression: short of the distance DH where the modes separate, with DMAX
// short of it too, a distance that does not settle got a row of zero field
// and zero loss, which the driver printed as a field. Now the walk ends at
// the row above, with DM at the distance that did not settle, which the
// near zone takes. 1 MHz over land, terminals at 100 m and 50 m: DH is
// about 120 km, and the series settles down to 66.94 km only (a walk from
// 200 km, beyond DH, moves its last row from 60 km up to there).
TEST(ResidueWalk, NoConvergenceShortOfDhEndsWithoutARow) {
  ResidueRun r(RunParameters{1.0, 15.0, 0.01, 1, 315.0, 7.35, 0}, {100.0}, {50.0});
  struct Case {
    double DMAX;
    std::vector<double> rows;
    double DM;
    const char* source;
  };
  const Case cases[] = {
      {100.0, {70.0, 80.0, 90.0, 100.0}, 60.0, "rows down to 70 km; 60 km is left to the near zone"},
      {20.0, {}, 20.0, "no row at all: DMAX itself is left to the near zone"},
  };
  int4 ICALL = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    r.walk(10.0, c.DMAX, 10.0, 0);
    r.pair(ICALL, 1, 1);
    ICALL = 2;
    EXPECT_EQ(r.NA, 101 - static_cast<int4>(c.rows.size()));
    EXPECT_EQ(r.distances(), c.rows);
    EXPECT_EQ(r.DM(1, 1), c.DM);
    for (const double E : r.fields()) EXPECT_NE(E, 0.0);
  }
}

// The walk must end when its distance cannot decrease. Each row says what
// the walk then keeps; the message line names the distance it could not get below.
struct StuckCase {
  double DMIN, DMAX, DSTEP;
  int4 LOGLIN;
  int4 NA;     // 100: row 100 kept; 101: no row
  double DM;   // DMIN when the terms are too small down to DMIN: the range is covered
  const char* message;
  const char* source;
};

// 1 MHz over sea: the first mode loses about 4.5E-3 nepers per km, so its
// term is below exp(-500) beyond about 1.2E5 km.
const StuckCase kStuck[] = {
    {300000.0, 300000.0, 10.0, 0, 101, 300000.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .3000000E+06 KM RESIDH-1460",
     "too small at DMIN: lowering is clamped back to DMIN for ever"},
    {300000.0, 400000.0, 50000.0, 0, 101, 300000.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .3000000E+06 KM RESIDH-1460",
     "too small all the way down to DMIN"},
    {300000.0, 300000.0, -10.0, 0, 101, 300000.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .3000000E+06 KM RESIDH-1460",
     "too small with a negative step: the distance grows"},
    {100.0, 500.0, 0.0, 0, 100, 500.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .5000000E+03 KM RESIDH-1460",
     "step 0 km: the next row would repeat row 100"},
    {100.0, 500.0, -10.0, 0, 100, 500.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .5000000E+03 KM RESIDH-1460",
     "negative step: the next row lies further out"},
    {100.0, 500.0, 1.0, 1, 100, 500.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .5000000E+03 KM RESIDH-1460",
     "geometric factor 1"},
    {100.0, 500.0, 0.5, 1, 100, 500.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .5000000E+03 KM RESIDH-1460",
     "geometric factor below 1 doubles the distance"},
    {100.0, 500.0, 2.0, 2, 100, 500.0,
     "RESIDUE SERIES ENDED: THE DISTANCE DOES NOT DECREASE BELOW DA=   .5000000E+03 KM RESIDH-1460",
     "LOGLIN 2 has no step at all"},
};

TEST(ResidueWalk, DistanceThatDoesNotDecreaseEndsTheWalk) {
  for (const auto& c : kStuck) {
    SCOPED_TRACE(c.source);
    ResidueRun r(RunParameters{}, {0.0}, {0.0});
    r.walk(c.DMIN, c.DMAX, c.DSTEP, c.LOGLIN);
    ListingCapture listing;
    r.pair(1, 1, 1);
    EXPECT_EQ(r.NA, c.NA);
    EXPECT_EQ(r.DM(1, 1), c.DM);
    if (c.NA == 100) {
      EXPECT_EQ(r.DA(100), c.DMAX);
    }
    EXPECT_EQ(listing.lines(), (std::vector<std::string>{"", c.message}));
  }
}

// A negative print level prints nothing, not even the end of a stuck walk.
TEST(ResidueWalk, StuckWalkIsSilentAtNegativePrintLevel) {
  RunParameters run;
  run.IDEBUG = -1;
  ResidueRun r(run, {0.0}, {0.0});
  r.walk(300000.0, 300000.0, 10.0, 0);
  ListingCapture listing;
  r.pair(1, 1, 1);
  EXPECT_EQ(r.NA, 101);
  EXPECT_EQ(listing.text(), "");
}

// Each mode sum counts, so a walk of too-small terms lowered by 1 km from
// 3.0E6 km ends after a million sums, at 3.0E6 - 1.0E6 km, with no row.
TEST(ResidueWalk, MillionSumsEndTheWalk) {
  ResidueRun r(RunParameters{}, {0.0}, {0.0});
  r.walk(100.0, 3.0E6, 1.0, 0);
  ListingCapture listing;
  r.pair(1, 1, 1);
  EXPECT_EQ(r.NA, 101);
  EXPECT_EQ(r.DM(1, 1), kUntouched);
  EXPECT_EQ(listing.lines(),
            (std::vector<std::string>{
                "", "RESIDUE SERIES ENDED AFTER 1000000 MODE SUMS AT DA=   .2000000E+07 KM RESIDH-1461"}));
}

}  // namespace
}  // namespace terfld
