// The field of the residue series against the independent mode sum of
// residue_reference.h, at the far and the near end of the series.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "residue_run.h"
#include "residue_reference.h"

namespace terfld {
namespace {

using test::ResidueRun;
using test::RunParameters;
using test::referenceField;
using test::referenceSeries;
using test::ReferenceSeries;

struct ReferenceCase {
  double FREQ, hr, ht;
  const char* source;
};

// The series stops at the first term below 1.0E-5 of the sum in squared
// modulus (or an Aitken value that settles as well), so up to about
// sqrt(1.0E-5) = 3.2E-3 of the field's amplitude is left out, 0.03 dB; the
// eigenvalues of both solutions agree to about 1.0E-9 and the height gains
// to about 1.0E-5, far below that. 0.05 dB is the bound asked of the series.
constexpr double kTolDb = 0.05;

const ReferenceCase kReference[] = {
    {1.0, 0.0, 0.0, "default deck: 1 MHz over sea, vertical, both terminals on the ground"},
    {1.0, 500.0, 0.0, "1 MHz, receiver at 500 m, below every turning point"},
    {1.0, 300.0, 800.0, "1 MHz, both terminals raised below the turning points"},
};

TEST(ResidueReference, FieldAgreesWithIndependentModeSum) {
  for (const auto& c : kReference) {
    SCOPED_TRACE(c.source);
    RunParameters run;
    run.FREQ = c.FREQ;
    ResidueRun r(run, {c.hr}, {c.ht});
    r.walk(100.0, 1000.0, 100.0, 0);
    r.pair(1, 1, 1);
    const std::vector<double> D = r.distances(), E = r.fields();
    ASSERT_EQ(E.size(), 10u);
    const ReferenceSeries s = referenceSeries(r.PSI0, test::modifiedHeight(c.hr),
                                              test::modifiedHeight(c.ht));
    EXPECT_LT(s.worstStepGap, 1.0E-8);
    for (std::size_t n : {0u, 4u, 9u}) {
      const double d = D[n];
      const double want = referenceField(s, d);
      EXPECT_NEAR(E[n], want, kTolDb) << d << " km";
    }
  }
}

}  // namespace
}  // namespace terfld
