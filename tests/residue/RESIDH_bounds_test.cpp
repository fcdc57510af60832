// The residue series at the bounds of the run check, against the
// independent mode sum of residue_reference.h. Horizontal polarisation over
// grounds of high conductivity: where the check accepts the run, the rows
// meet the mode sum within 0.1 dB; where it refuses, the rows would not.
// The bound of the check, |NES| (k h)^2 = 4E7 at the lower terminal of a
// pair, was measured against the same mode sum (refuseRun.cpp). The lowest
// frequency the check accepts, 0.01 MHz.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "residue_reference.h"
#include "residue_run.h"
#include "support/run_arguments.h"

namespace terfld {
namespace {

using test::ResidueRun;
using test::RunParameters;

struct HorizontalCase {
  double FREQ, h;                   // MHz; both terminals at h metres
  double dmin, dmax, dstep;         // the walk, km
  const char* source;
};

// Whether the run check takes the run, its refusal line held back.
bool accepted(double FREQ, double SIGMA, double h, double dmax) {
  test::ListingCapture quiet;
  RunArguments run;
  run.IPOLRN = 2;
  run.FREQ = FREQ;
  run.SIGMA = SIGMA;
  run.HRR(1) = h;
  run.HTT(1) = h;
  run.DMAX = dmax;
  return !run.refused();
}

// The residue rows of one pair (walked from dmax down to dmin km) over the
// ground of `run`, and the independent mode sum of the same run. The run's
// areas stay in force for referenceField.
struct RowsAndReference {
  ResidueRun rows;
  test::ReferenceSeries reference;
};
RowsAndReference walkWithReference(const RunParameters& run, double hr, double ht, double dmin,
                                   double dmax, double dstep) {
  ResidueRun r(run, {hr}, {ht});
  r.walk(dmin, dmax, dstep, 0);
  r.pair(1, 1, 1);
  return {r, test::referenceSeries(r.PSI0, test::modifiedHeight(hr), test::modifiedHeight(ht))};
}

// 0.1 dB is the bound asked of a row; the rows compared are the walk's last
// five, where the nine modes of both sums have settled far below it (the
// series' own tail is under 0.03 dB, its first rows near where it stops
// converging are left out). A refused run's rows are more than 0.1 dB off
// at least somewhere, so the bound refuses no run that was right.
TEST(ResidueHorizontalBound, AcceptedRowsMeetTheIndependentModeSum) {
  const HorizontalCase cases[] = {
      {1.0, 0.0, 100.0, 1000.0, 100.0, "1 MHz, terminals on the ground: the measure is 0"},
      {1.0, 5.0, 100.0, 1000.0, 100.0, "1 MHz at 5 m: 1E5 S/m gives 1.97E7"},
      {1.0, 50.0, 100.0, 1000.0, 100.0, "1 MHz at 50 m: 1E3 S/m gives 1.97E7, 1E5 1.97E9"},
      {30.0, 0.0, 20.0, 200.0, 20.0, "30 MHz, terminals on the ground"},
      {30.0, 1.0, 20.0, 200.0, 20.0, "30 MHz at 1 m: 1E5 S/m gives 2.37E7"},
      {30.0, 10.0, 20.0, 200.0, 20.0, "30 MHz at 10 m: 1E3 S/m gives 2.37E7, 1E5 2.37E9"},
  };
  int acceptedRuns = 0, refusedRuns = 0;
  for (const HorizontalCase& c : cases) {
    for (double SIGMA : {1.0E3, 1.0E5, 1.0E7}) {
      SCOPED_TRACE(testing::Message() << c.source << ", " << SIGMA << " S/m");
      const bool ok = accepted(c.FREQ, SIGMA, c.h, c.dmax);
      RunParameters run;
      run.FREQ = c.FREQ;
      run.SIGMA = SIGMA;
      run.IPOLRN = 2;
      const RowsAndReference w = walkWithReference(run, c.h, c.h, c.dmin, c.dmax, c.dstep);
      ASSERT_LE(w.rows.NA, 96);
      double worst = 0.0;
      for (int4 n = 96; n <= 100; ++n) {
        const double want = test::referenceField(w.reference, w.rows.DA(n));
        worst = std::max(worst, std::abs(w.rows.EDB(n) - want));
      }
      if (ok) {
        ++acceptedRuns;
        EXPECT_LT(worst, 0.1);
      } else {
        ++refusedRuns;
        EXPECT_GT(worst, 0.1);
      }
    }
  }
  EXPECT_EQ(acceptedRuns, 12) << "the ground, 5 m and 1 m at every conductivity but 1E7 S/m";
  EXPECT_EQ(refusedRuns, 6);
}

// At the lowest frequency, 0.01 MHz, over sea and raised terminals, and at
// 0.015 MHz over land (where the reference's own integration fails at
// 0.01 MHz), the rows meet the mode sum as they do at 1 MHz (0.05 dB, the
// bound of the series; see RESIDH_reference_test.cpp). Below, at
// 0.005 MHz, the two part by 15.6 dB, and the check refuses.
TEST(ResidueLowestFrequency, RowsMeetTheIndependentModeSum) {
  struct LowCase {
    double FREQ, EPSLON, SIGMA, hr, ht, dmin, dmax, dstep;
    const char* source;
  };
  const LowCase cases[] = {
      {0.01, 70.0, 5.0, 100.0, 50.0, 1000.0, 10000.0, 1000.0, "0.01 MHz over sea"},
      {0.015, 15.0, 0.001, 0.0, 0.0, 100.0, 1000.0, 100.0, "0.015 MHz over land"},
  };
  for (const LowCase& c : cases) {
    SCOPED_TRACE(c.source);
    RunParameters run;
    run.FREQ = c.FREQ;
    run.EPSLON = c.EPSLON;
    run.SIGMA = c.SIGMA;
    const RowsAndReference w = walkWithReference(run, c.hr, c.ht, c.dmin, c.dmax, c.dstep);
    ASSERT_LE(w.rows.NA, 92);
    for (int4 n = w.rows.NA; n <= 100; ++n) {
      const double want = test::referenceField(w.reference, w.rows.DA(n));
      EXPECT_NEAR(w.rows.EDB(n), want, 0.05) << w.rows.DA(n) << " km";
    }
  }
}

}  // namespace
}  // namespace terfld
