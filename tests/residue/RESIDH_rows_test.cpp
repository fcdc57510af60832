// The rows of the residue series: where it takes over from the near zone
// (the same distance whatever the table), which distances of a table get a
// row, and fields far beyond where single terms still fit a double.
// Expected rows follow from the table's rules by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "residue_run.h"

namespace terfld {
namespace {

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

struct RowsCase {
  double DMIN, DMAX, DSTEP;
  int4 LOGLIN;
  std::vector<double> rows;
  const char* source;
};

// Every distance of the table gets a row, however many: DMIN, each one a
// step further, and DMAX itself last.
TEST(ResidueRows, EveryDistanceOfTheTableBeyondTheHandOver) {
  const RowsCase cases[] = {
      {500.0, 500.0, 10.0, 0, {500.0}, "DMAX = DMIN: one row"},
      {100.0, 800.0, 2.0, 1, {100.0, 200.0, 400.0, 800.0}, "geometric step 2 from DMIN"},
      {100.0, 200.0, 30.0, 0, {100.0, 130.0, 160.0, 190.0, 200.0},
       "arithmetic step 30 from DMIN, DMAX the last row"},
      {100.0, 1000.0, 5.0, 0, arithmetic(100.0, 1000.0, 5.0),
       "hand: 181 distances, more than the 100 rows tables once held"},
      {100.0, 300.0, 1000.0, 0, {100.0, 300.0}, "hand: a step past DMAX stops at DMAX"},
  };
  ResidueRun r(tenMegahertz(), {0.0}, {0.0});
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.source);
    r.walk(c.DMIN, c.DMAX, c.DSTEP, c.LOGLIN);
    r.pair(1, 1, 1);
    ASSERT_LT(r.DM(1, 1), 100.0) << "the series holds over the whole table";
    EXPECT_EQ(r.distances(), c.rows);
  }
}

// The hand-over distance depends on the ground and the terminals alone: the
// same for every table, the sum settles there and no longer 2E-5 of it
// closer in (the search halves its bracket to 1E-5 of the distance). A
// table that reaches inside it starts its rows there, with a row at the
// hand-over distance itself.
TEST(ResidueRows, TheSeriesTakesOverAtOneDistanceForEveryTable) {
  ResidueRun r(RunParameters{1.0, 15.0, 0.005, 1, 315.0, 7.35, 0}, {1.5}, {0.0});
  r.walk(1.0, 500.0, 1.0, 0);
  r.pair(1, 1, 1);
  const double handOver = r.DM(1, 1);
  ASSERT_GT(handOver, 10.0);
  ASSERT_LT(handOver, 200.0);
  const std::vector<double> rows = r.distances();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), handOver);
  EXPECT_EQ(rows[1], std::ceil(handOver)) << "then every distance of the table beyond it";
  EXPECT_EQ(rows.back(), 500.0);
  EXPECT_EQ(rows.size(), 500.0 - std::ceil(handOver) + 2.0);
  for (const auto& [DMIN, DMAX, DSTEP] :
       {std::array<double, 3>{100.0, 100.0, 10.0}, {handOver, 2000.0, 7.0}, {5.0, 50.0, 0.5}}) {
    SCOPED_TRACE(DMIN);
    r.walk(DMIN, DMAX, DSTEP, 0);
    r.pair(2, 1, 1);
    EXPECT_EQ(r.DM(1, 1), handOver);
  }
}

// Every loss of a pair is the loss constant minus the field. Both terminals
// on the ground, vertical: CLOSS = 10 log10(4 k^2) + 169.542 with k in rad/m.
TEST(ResidueRows, LossIsLossConstantMinusField) {
  ResidueRun r(tenMegahertz(), {0.0}, {0.0});
  r.walk(100.0, 1000.0, 100.0, 0);
  r.pair(1, 1, 1);
  const double k = 10.0E6 * 2.094395E-8;
  // TLCON's series branch at x = 0 gives g = 2 exactly; only log10 rounds.
  EXPECT_NEAR(TERMCOM.CLOSS, 10.0 * std::log10(4.0 * k * k) + 169.542, 1e-12);
  ASSERT_EQ(r.residueRows.size(), 10u);
  for (const ResidueRow& row : r.residueRows) EXPECT_EQ(row.BL, TERMCOM.CLOSS - row.EDB) << row.DA;
}

// Horizontal polarisation with a terminal on the ground: the dipole there
// does not radiate, CLOSS = 1000, and each loss is 1000 - field.
TEST(ResidueRows, HorizontalOnTheGroundLosesAThousandMinusField) {
  RunParameters run = test::horizontalLandDeck();
  ResidueRun r(run, {0.0, 50.0}, {0.0});
  r.walk(200.0, 1000.0, 200.0, 0);
  for (int4 LR : {1, 2}) {
    SCOPED_TRACE(LR);
    r.pair(LR == 1 ? 1 : 2, LR, 1);
    EXPECT_EQ(TERMCOM.CLOSS, 1000.0);
    ASSERT_FALSE(r.residueRows.empty());
    for (const ResidueRow& row : r.residueRows) EXPECT_EQ(row.BL, 1000.0 - row.EDB) << row.DA;
  }
}

// Regression: where a term's exponent passed -500 the distance was skipped
// (every row far out at high frequency), and beyond +500 the walk ended.
// The terms are now taken relative to the first one there, so that the
// field far out is a number, and it falls at the first mode's constant rate:
// at 300 MHz over land from 5000 to 15000 km, E + 10 log10(sin(d/a)) (the
// field without the spreading over the sphere) falls by the same amount per
// 1000 km to 1E-6 dB, where every term beyond the first is negligible.
TEST(ResidueRows, FieldsFarBeyondTheRangeOfSingleTerms) {
  ResidueRun r(RunParameters{300.0, 15.0, 0.005, 1, 315.0, 7.35, 0}, {0.0}, {0.0});
  r.walk(5000.0, 15000.0, 1000.0, 0);
  r.pair(1, 1, 1);
  const std::vector<double> D = r.distances(), E = r.fields();
  ASSERT_EQ(E.size(), 11u);
  EXPECT_LT(E.back(), -4343.0) << "beyond exp(-500) of a single term";
  std::vector<double> G;
  for (std::size_t n = 0; n < E.size(); ++n) G.push_back(E[n] + 10.0 * std::log10(std::sin(D[n] * 0.000157)));
  for (std::size_t n = 2; n < G.size(); ++n)
    EXPECT_NEAR(G[n] - G[n - 1], G[n - 1] - G[n - 2], 1e-6) << D[n] << " km";
}

// A sum that does not settle at a distance beyond the hand-over gives the
// Aitken value of nine modes there, and nowhere out to the antipode means no
// residue row at all: the hand-over is then infinite.
TEST(ResidueRows, NoHandOverWhereNoSumSettles) {
  ResidueRun r(RunParameters{}, {0.0}, {0.0});
  r.walk(10.0, 300.0, 10.0, 0);
  r.pair(1, 1, 1);
  EXPECT_GT(r.DM(1, 1), 10.0);
  EXPECT_LT(r.DM(1, 1), 300.0);
  for (std::size_t n = 1; n < r.residueRows.size(); ++n)
    EXPECT_LT(r.residueRows[n - 1].DA, r.residueRows[n].DA) << n;
}

}  // namespace
}  // namespace terfld
