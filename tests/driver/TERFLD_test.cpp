#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "common/areas.h"
#include "driver/driver.h"
#include "support/run_arguments.h"

namespace terfld {
namespace {

using Pairs = std::vector<std::pair<int4, int4>>;

Pairs pairsOf(int4 JR, int4 JT, int4 JHT) {
  Pairs p;
  forEachHeightPair(JR, JT, JHT, [&](int4 LR, int4 LT) { p.emplace_back(LR, LT); });
  return p;
}

struct WalkCase {
  int4 JR, JT, JHT;
  Pairs want;
  const char* source;
};

TEST(HeightPairs, WalkTable) {
  const WalkCase cases[] = {
      {3, 3, 1, {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}},
       "design: JHT 1 takes LT not below LR"},
      {3, 3, 2, {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}},
       "design: JHT 2 takes LT not above LR"},
      {3, 3, 0,
       {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}},
       "design: JHT 0 takes all nine, LT fastest"},
      {3, 3, 7,
       {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}},
       "design: any value other than 1 and 2 takes all pairs"},
      {3, 1, 1, {{1, 1}}, "design: JHT 1 with JR 3, JT 1 gives only (1,1)"},
      {3, 1, 2, {{1, 1}, {2, 1}, {3, 1}},
       "hand: JHT 2 with one transmitter height pairs it with every receiver and never "
       "goes past JT"},
      {2, 4, 2, {{1, 1}, {2, 1}, {2, 2}}, "hand: JHT 2 with more transmitter heights"},
      {2, 4, 1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}},
       "hand: JHT 1 with more transmitter heights"},
      {0, 3, 0, {}, "design: JR 0 (HRR followed by a key) gives no pair"},
      {3, 0, 2, {}, "hand: JT 0 gives no pair"},
      {1, 1, 1, {{1, 1}}, "hand: the default single pair"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(pairsOf(c.JR, c.JT, c.JHT), c.want);
  }
}

TEST(ModifiedHeight, SeriesOfTheLogarithm) {
  // The modified height is H (1 + X (X/3 - 0.5)) with X = H * 1.57E-7 in its
  // single-precision value: the first three terms of a ln(1 + H/a). So it
  // must match a ln(1 + H/a) to within the next term, H X^3 / 4, plus a few
  // roundings (1e-15 relative); at 1000 m the design gives 999.92150...
  struct HeightCase { double H, want, tol; const char* source; };
  const double inv_a = 1.570000023320972e-07;
  const HeightCase cases[] = {
      {1000.0, 999.9215082151675, 1e-12, "design: 999.92150... (exact rational of the series)"},
      {100000.0, 99223.21632191695, 1e-10, "hand: exact rational of the series at 100 km"},
      {0.0, 0.0, 0.0, "design: a height of 0 stays 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_NEAR(modifiedHeight(c.H), c.want, c.tol);
  }
  EXPECT_FALSE(std::signbit(modifiedHeight(0.0)));
  for (const double H : {20.0, 1000.0, 20000.0, 100000.0}) {
    SCOPED_TRACE(H);
    const long double X = H * inv_a;
    const long double logarithm = std::log1p(X) / inv_a;
    EXPECT_NEAR(modifiedHeight(H), static_cast<double>(logarithm),
                static_cast<double>(H * X * X * X / 4.0L) + 1e-15 * H);
  }
}

// A run without height pairs (JR = 0), so that only the driver itself works;
// print level -1, so that nothing is printed.
RunArguments quietRun() {
  RunArguments run;
  run.IDEBUG = -1;
  run.JR = 0;
  return run;
}

TEST(TERFLD, RunAreas) {
  RUNCOM.M = 7;
  RunArguments run = quietRun();
  run.IPOLRN = 2;
  run.terfld();
  // Design: AK = 0.02094395 x FREQ, exactly that double for 1 MHz.
  EXPECT_EQ(RUNCOM.AK, 0.02094395);
  EXPECT_EQ(RUNCOM.AK2, 0.02094395 * 0.02094395);
  EXPECT_EQ(RUNCOM.IAK, cplx(0.0, 0.02094395));
  EXPECT_EQ(RUNCOM.IDEBUG, -1);
  EXPECT_EQ(RUNCOM.M, 7) << "the mode number is not the driver's";
  EXPECT_EQ(TERMCOM.IPOLRN, 2);
  EXPECT_EQ(TERMCOM.FREQ, 1.0);
  // Horizontal polarisation: the atmosphere constants are PROF's. Design:
  // DEL = 6.2999999840940293e-04, K0 about 1.374, CURV about 2.285E-7.
  EXPECT_EQ(ATMCOM.DEL, 6.2999999840940293e-04);
  EXPECT_EQ(ATMCOM.SC, 3185.0 / 7.35);
  const double K0 = 3.140000046641944e-07 / ATMCOM.CURV;
  EXPECT_NEAR(K0, 1.374, 0.0005);         // the design's three decimals
  EXPECT_NEAR(ATMCOM.CURV, 2.285E-7, 5e-11);  // its four digits

  run.FREQ = 3.5;
  run.terfld();
  EXPECT_EQ(RUNCOM.AK, 0.02094395 * 3.5);
  EXPECT_EQ(TERMCOM.FREQ, 3.5);
}

TEST(TERFLD, VerticalPolarisationCorrectsTheAtmosphere) {
  // Design: for vertical polarisation MODIFY corrects DEL in place,
  // DEL (1 + SC^2 / (AK2 2.028345E13)), and forms CURV anew from it; SC stays.
  // Every other polarisation keeps PROF's values (IPOLRN 3 is horizontal).
  const double del = 6.2999999840940293e-04, sc = 3185.0 / 7.35;
  const double ak2 = 0.02094395 * 0.02094395;
  const long double delV = del * (1.0L + static_cast<long double>(sc) * sc / (ak2 * 20283450720256.0L));
  RunArguments run = quietRun();
  for (const int4 ipol : {1, 2, 3, 0}) {
    SCOPED_TRACE(ipol);
    run.IPOLRN = ipol;
    run.terfld();
    EXPECT_EQ(ATMCOM.SC, sc);
    if (ipol == 1) {
      // A handful of double roundings: 1e-15 relative.
      EXPECT_NEAR(ATMCOM.DEL, static_cast<double>(delV), 1e-15 * del);
      EXPECT_NEAR(ATMCOM.CURV, static_cast<double>(3.140000046641944e-07L * (1.0L + delV * (1.0L - sc))),
                  1e-15 * 2.3e-7);
    } else {
      EXPECT_EQ(ATMCOM.DEL, del);
    }
  }
}

TEST(TERFLD, NoRefractivity) {
  // Design: ANS = 0 gives DEL = 0, K0 = 1 and CURV = 3.14E-7 (its single-
  // precision value), and MODIFY then leaves DEL unchanged.
  RunArguments run = quietRun();
  run.ANS = 0.0;
  for (const int4 ipol : {1, 2}) {
    SCOPED_TRACE(ipol);
    run.IPOLRN = ipol;
    run.terfld();
    EXPECT_EQ(ATMCOM.DEL, 0.0);
    EXPECT_EQ(ATMCOM.CURV, 3.140000046641944e-07);
  }
}

TEST(TERFLD, TerminalHeightsAsRead) {
  // The heights as read go to TERMCOM for the routines of the pairs; only
  // the first JR and JT entries are copied. JHT 1 with JT 0 has no pair.
  RunArguments run = quietRun();
  run.JR = 2;
  run.JT = 0;
  run.HTT(1) = 33.0;
  run.HRR(1) = 10.0;
  run.HRR(2) = 2500.0;
  run.HRR(3) = 77.0;
  TERMCOM.HRR(3) = -1.0;
  TERMCOM.HTT(1) = -1.0;
  run.terfld();
  EXPECT_EQ(TERMCOM.HRR(1), 10.0);
  EXPECT_EQ(TERMCOM.HRR(2), 2500.0);
  EXPECT_EQ(TERMCOM.HRR(3), -1.0);
  EXPECT_EQ(TERMCOM.HTT(1), -1.0);
  EXPECT_EQ(run.DMIN, 10.0);
}

}  // namespace
}  // namespace terfld
