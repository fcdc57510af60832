// The residue series at the bounds of the run check, against the
// independent mode sum of residue_reference.h: horizontal polarisation over
// grounds of any conductivity, and the lowest frequency the check accepts,
// 0.01 MHz.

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

// Horizontal polarisation over grounds of high conductivity, where the
// height gains pass near zero just above the ground: the run check takes
// every run, and the rows meet the mode sum within 0.1 dB (the walk's last
// five rows, where the nine modes of both sums have settled far below it).
// |NES| (k h)^2 at the lower terminal reaches 2E11; the height gains lost
// their digits from about 4E7, and beyond 2E8 the rows were off by tens to
// hundreds of dB.
TEST(ResidueHorizontalBound, RowsOfEveryConductivityMeetTheIndependentModeSum) {
  const HorizontalCase cases[] = {
      {1.0, 0.0, 100.0, 1000.0, 100.0, "1 MHz, terminals on the ground"},
      {1.0, 5.0, 100.0, 1000.0, 100.0, "1 MHz at 5 m: 1E5 S/m gives 1.97E7"},
      {1.0, 50.0, 100.0, 1000.0, 100.0, "1 MHz at 50 m: 1E3 S/m gives 1.97E7, 1E5 1.97E9"},
      {30.0, 0.0, 20.0, 200.0, 20.0, "30 MHz, terminals on the ground"},
      {30.0, 1.0, 20.0, 200.0, 20.0, "30 MHz at 1 m: 1E5 S/m gives 2.37E7"},
      {30.0, 10.0, 20.0, 200.0, 20.0, "30 MHz at 10 m: 1E3 S/m gives 2.37E7, 1E5 2.37E9"},
  };
  for (const HorizontalCase& c : cases) {
    for (double SIGMA : {1.0E3, 1.0E5, 1.0E7}) {
      SCOPED_TRACE(testing::Message() << c.source << ", " << SIGMA << " S/m");
      EXPECT_TRUE(accepted(c.FREQ, SIGMA, c.h, c.dmax));
      RunParameters run;
      run.FREQ = c.FREQ;
      run.SIGMA = SIGMA;
      run.IPOLRN = 2;
      const RowsAndReference w = walkWithReference(run, c.h, c.h, c.dmin, c.dmax, c.dstep);
      const std::vector<double> D = w.rows.distances(), E = w.rows.fields();
      ASSERT_GE(D.size(), 5u);
      for (std::size_t n = D.size() - 5; n < D.size(); ++n)
        EXPECT_NEAR(E[n], test::referenceField(w.reference, D[n]), 0.1) << D[n] << " km";
    }
  }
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
    // From the table's first distance beyond where the series takes over:
    // the hand-over distance itself is where nine modes settle barely.
    const std::vector<double> D = w.rows.distances(), E = w.rows.fields();
    ASSERT_GE(D.size(), 9u);
    for (std::size_t n = 1; n < D.size(); ++n) {
      const double want = test::referenceField(w.reference, D[n]);
      EXPECT_NEAR(E[n], want, 0.05) << D[n] << " km";
    }
  }
}

}  // namespace
}  // namespace terfld
