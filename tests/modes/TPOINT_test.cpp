#include <gtest/gtest.h>

#include <cmath>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "support/height_equation.h"
#include "support/listing_capture.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

using test::RunParameters;

// Atmosphere of a deck with horizontal polarisation (no correction of DEL),
// mode M = 2 with the given eigenvalue.
void atmosphereAndMode(double ANS, double HSCALE, const cplx& P0, int4 IDEBUG = 0) {
  RunParameters run;
  run.IPOLRN = 2;
  run.ANS = ANS;
  run.HSCALE = HSCALE;
  run.IDEBUG = IDEBUG;
  test::setUpRun(run);
  RUNCOM.M = 2;
  MODES.P0(2) = P0;
}

void callTPOINT() { TPOINT(ATMCOM.DEL, ATMCOM.SC, RUNCOM.M, MODES.P0, TURNPT.H1); }

struct RootCase {
  double ANS;
  cplx P0;
  const char* source;
};
const RootCase kRoots[] = {
    {315.0, {-2.5E-4, 4.3E-4}, "straight-line guess: a first mode at 1 MHz"},
    {315.0, {std::nextafter(0.001, 0.0), 0.0}, "straight-line guess: just below 0.001"},
    {315.0, {0.001, 0.0}, "design: 0.001 exactly takes the guess at the index minimum"},
    {315.0, {0.005, 5.0E-4}, "guess at the index minimum: complex root"},
    {315.0, {std::nextafter(0.01, 0.0), 0.0}, "guess at the index minimum: just below 0.01"},
    {315.0, {0.01, 0.0}, "design: 0.01 exactly takes the trapped-mode iteration"},
    {315.0, {0.05, 0.0}, "trapped-mode iteration"},
    {315.0, {0.2, 0.01}, "trapped-mode iteration, lossy"},
    {450.0, {0.001, 0.0}, "guess at the index minimum: no real root, complex guess"},
};

// After TPOINT the Newton step at H1 is below the stopping tolerance: the
// squared relative step is under 1.0E-11, and the independent Newton
// iteration of the test (to 1e-13) stays within that step.
TEST(TPOINT, NewtonEndsOnAZeroOfTheProfileFromEachFirstGuess) {
  for (const auto& c : kRoots) {
    SCOPED_TRACE(c.source);
    atmosphereAndMode(c.ANS, 7.35, c.P0);
    callTPOINT();
    const cplx H1 = TURNPT.H1(2);
    QPROF(1, H1);
    EXPECT_LT(CABSQ(QDERIV.Q / QDERIV.Q1 / H1), 1.0E-11);
    EXPECT_LT(std::abs(test::profileRoot(H1) - H1), std::sqrt(1.0E-11) * std::abs(H1));
  }
}

TEST(TPOINT, NonTrappedModeLiesAboveTheGroundWithNegativeImaginaryPart) {
  atmosphereAndMode(315.0, 7.35, cplx(-2.5E-4, 4.3E-4));
  callTPOINT();
  EXPECT_GT(TURNPT.H1(2).real(), 0.0);
  EXPECT_LT(TURNPT.H1(2).imag(), 0.0);
}

// Pins the guesses that took ln(SC DEL) and 1/DEL with DEL = 0: they gave
// no number, and TPOINT ended the program for every re P0 >= 0.001 (a ray
// steeper than about 2 degrees) over an earth without atmosphere.
// Without an atmosphere q = exp(2z/a) - 1 + P0 with 1/a = 1.57E-7, whose
// root for real P0 < 1 is ln(1 - P0)/3.14E-7. The steps of Newton's method
// shrink quadratically: after a last step below 3.2e-6 of H1 the error is
// of order 1e-11 relative.
TEST(TPOINT, WithoutAtmosphereEveryEigenvalueGivesTheRootOfTheBareProfile) {
  for (double P : {5.0E-4, 0.001, 0.01, 0.2}) {
    SCOPED_TRACE(P);
    atmosphereAndMode(0.0, 7.35, cplx(P, 0.0));
    callTPOINT();  // DEL = 0: ln(SC DEL) and 1/DEL have no value
    const double want = std::log(1.0 - P) / (2.0 * 1.57E-7);
    EXPECT_LT(std::abs(TURNPT.H1(2) - want), 1e-9 * std::fabs(want));
  }
}

// The boundaries of the first guesses, seen where one side has a root
// within Newton's reach and the other has not: with ANS 450 the modified
// index has a shallow minimum, no real root for P0 = 0.001, and a real
// straight-line guess never leaves the real axis; with a 1000 km scale
// height the trapped-mode balance puts the guess 8000 km down.
TEST(TPOINT, FirstGuessBoundariesAreExactlyAtOneAndTenThousandths) {
  atmosphereAndMode(450.0, 7.35, cplx(0.001, 0.0));
  EXPECT_NO_THROW(callTPOINT());
  atmosphereAndMode(450.0, 7.35, cplx(std::nextafter(0.001, 0.0), 0.0));
  EXPECT_THROW(callTPOINT(), ProgramStop);

  atmosphereAndMode(315.0, 1000.0, cplx(std::nextafter(0.01, 0.0), 0.0));
  EXPECT_NO_THROW(callTPOINT());
  atmosphereAndMode(315.0, 1000.0, cplx(0.01, 0.0));
  EXPECT_THROW(callTPOINT(), ProgramStop);
}

// A lossy trapped mode whose balance oscillates: YR does not settle in 9
// passes (its step ratio stays above 0.001), which ends the program.
TEST(TPOINT, TrappedModeIterationThatDoesNotSettleEndsTheProgram) {
  for (int4 IDEBUG : {1, 0}) {
    SCOPED_TRACE(IDEBUG);
    atmosphereAndMode(100.0, 7.35, cplx(0.01, -0.01), IDEBUG);
    test::ListingCapture listing;
    EXPECT_THROW(callTPOINT(), ProgramStop);
    const std::vector<std::string> lines = listing.lines();
    if (IDEBUG == 0) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "YR HAS NOT CONVERGED TPOINT-505");
    }
  }
}

// The record of a Newton iteration that has not met 1.0E-11 in 9 steps:
// the last step, the mode number and the iterate.
const std::string kNewtonRecord = "TERM=\\(" + test::e7Field(14) + "," + test::e7Field(14) + "\\)   H1\\(2\\)=\\(" +
                                  test::e7Field(14) + "," + test::e7Field(14) + "\\) TPOINT-528";

// With a 1000 km scale height the trapped-mode balance puts the first
// guess 8000 km down, out of Newton's reach: the record, then the end.
TEST(TPOINT, NewtonOutOfReachReportsItsLastStepAndEndsTheProgram) {
  atmosphereAndMode(315.0, 1000.0, cplx(0.01, 0.0), 1);
  test::ListingCapture listing;
  EXPECT_THROW(callTPOINT(), ProgramStop);
  const std::vector<std::string> lines = listing.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(test::matches(lines[0], kNewtonRecord)) << lines[0];
}

// P0 at minus the minimum of the modified index makes the minimum a double
// root: Newton then only halves the distance per step, so after 9 steps
// the squared relative step is still above 1.0E-11 but well below 1.0E-6,
// and the iterate is kept.
TEST(TPOINT, SlowNewtonAtADoubleRootKeepsTheIterate) {
  atmosphereAndMode(315.0, 7.35, cplx(0.0, 0.0), 1);
  cplx minimum(-9500.0, 0.0);
  for (int i = 0; i < 50; ++i) {
    QPROF(2, minimum);
    minimum -= QDERIV.Q1 / QDERIV.Q2;
  }
  QPROF(0, minimum);
  MODES.P0(2) = -QDERIV.Q;
  const std::uint64_t before = qprofCalls();
  test::ListingCapture listing;
  EXPECT_NO_THROW(callTPOINT());
  EXPECT_EQ(qprofCalls() - before, 9u);  // all nine Newton steps were taken
  const std::vector<std::string> lines = listing.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(test::matches(lines[0], kNewtonRecord)) << lines[0];
  // Nine halvings of a guess within a few hundred metres: about 1 m left.
  EXPECT_LT(std::abs(TURNPT.H1(2) - minimum), 1e-3 * std::abs(minimum));
  EXPECT_GT(std::abs(TURNPT.H1(2) - minimum), 1e-6 * std::abs(minimum));
}

}  // namespace
}  // namespace terfld
