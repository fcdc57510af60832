#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "support/airy.h"
#include "support/height_equation.h"
#include "support/listing_capture.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

using test::RunParameters;

// The zeros of Ai', computed independently (test support).
const double (&kAIPZ)[9] = test::kAiPrimeZeros;

void runPSTART(const int4& M, const cplx& PSI0) {
  RUNCOM.M = M;
  PSTART(M, PSI0, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, TURNPT.H1);
}

struct ZeroImpedanceCase {
  double HSCALE;
  int4 M;
  const char* source;
};
const ZeroImpedanceCase kZeroImpedance[] = {
    {7.35, 1, "default atmosphere, first mode"},
    {7.35, 5, "default atmosphere, fifth mode"},
    {7.35, 9, "default atmosphere, ninth mode"},
    {1.5, 1, "ducting surface layer: CURV < 0 takes the bare-earth scale"},
    {1.5, 9, "ducting surface layer, ninth mode"},
};

void startWithoutSurfaceTerm(const ZeroImpedanceCase& c) {
  RunParameters run;
  run.HSCALE = c.HSCALE;
  test::setUpRun(run);
  runPSTART(c.M, cplx(0.0, 0.0));
}

// PSI0 = 0: XI = 0, every root integration covers a segment of length 0,
// so Z0 stays the tabulated zero of Ai' and P0 is corrected until the phase
// integral from the turning point to the ground is (2/3)(-Z0)^(3/2) i, as
// the design writes it: sqrt(-Z0) (Z0 (2/3) i). The Newton steps end
// below 1e-4 of P0 and converge quadratically, the second outer pass adding
// one more: the phase then matches to rounding.
TEST(PSTART, ZeroSurfaceTermMatchesThePhaseOfTheTabulatedZero) {
  for (const auto& c : kZeroImpedance) {
    SCOPED_TRACE(c.source);
    startWithoutSurfaceTerm(c);
    TPOINT(ATMCOM.DEL, ATMCOM.SC, c.M, MODES.P0, TURNPT.H1);
    const cplx Z0(kAIPZ[c.M - 1], 0.0);
    const cplx PHI = std::sqrt(-Z0) * (Z0 * cplx(0.0, 2.0 / 3.0));
    const cplx phase = PINT(1, cplx(0.0, 0.0), c.M, TURNPT.H1);
    EXPECT_LT(std::abs(phase - PHI), 1e-10 * std::abs(PHI));
  }
}

// The changeover height from the Airy root: (0.5 |Z0| + sqrt(73 - 0.75 |Z0|^2))/AL
// when the root is small enough and that lies above twice the turning
// point, else twice the real part of the turning point (for |Z0| > 9.87
// always). With PSI0 = 0, Z0 is the tabulated zero.
TEST(PSTART, ChangeoverHeightFromTheAiryRootOrTwiceTheTurningPoint) {
  for (const auto& c : kZeroImpedance) {
    SCOPED_TRACE(c.source);
    startWithoutSurfaceTerm(c);
    const double gradient = ATMCOM.CURV > 0.0 ? ATMCOM.CURV : 3.14E-7;
    const double AL = std::pow(RUNCOM.AK2 * gradient, 1.0 / 3.0);
    const double R = kAIPZ[c.M - 1] * kAIPZ[c.M - 1];
    const double D = 73.0 - 0.75 * R;
    const double twice = 2.0 * TURNPT.H1(c.M).real();
    if (D <= 0.0) {
      EXPECT_EQ(HCHAR.HCH(c.M), twice);
    } else {
      const double h = (0.5 * std::sqrt(R) + std::sqrt(D)) / AL;
      ASSERT_GT(h, twice);  // the first and fifth modes take the Airy height
      EXPECT_NEAR(HCHAR.HCH(c.M), h, 1e-12 * h);  // same arithmetic, libm pow and sqrt
    }
  }
}

// A starting value within Newton's reach of the eigenvalue: the straight
// line's root with the phase of the true profile is within 1% of it.
TEST(PSTART, StartingValueLiesNearTheEigenvalue) {
  for (const RunParameters& run : {test::defaultDeck(), test::horizontalLandDeck()}) {
    const cplx PSI0 = test::setUpRun(run);
    for (int4 M : {1, 4, 9}) {
      SCOPED_TRACE(M);
      runPSTART(M, PSI0);
      const cplx start = MODES.P0(M);
      const test::ReferenceMode ref = test::referenceMode(M, PSI0);
      EXPECT_LT(std::abs(start - ref.P0), 1e-2 * std::abs(ref.P0));
    }
  }
}

// IDEBUG 2: the heading, the first estimate as a list-directed line, one
// record per outer pass.
TEST(PSTART, DebugPrintsTheHeadingTheFirstEstimateAndEachPass) {
  RunParameters run;
  run.IDEBUG = 2;
  const cplx PSI0 = test::setUpRun(run);
  test::ListingCapture listing;
  runPSTART(3, PSI0);
  const std::vector<std::string> lines = listing.lines();
  ASSERT_GE(lines.size(), 4u);
  // The heading: control 0 gives an empty line first.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "ITERAT   MSTEP" + std::string(18, ' ') + "P0(3)" + std::string(33, ' ') + "Z0" +
                          std::string(35, ' ') + "XI PSTART-846");
  // "P0(M)", one blank, the complex item in 51 columns, one blank, the tag.
  // The third mode has re P0 < 0 < im P0, both of order 1e-3 (1PE24.15
  // with a three-digit exponent): 48 characters in the 51 columns.
  EXPECT_TRUE(test::matches(lines[2], R"(P0\(M\) {4}\(-\d\.\d{15}E-00\d,\d\.\d{15}E-00\d\) PSTART-899)"))
      << lines[2];
  // I5, I9, then three complex values in 6X, "(", E14.7, ",", E14.7, ")".
  const std::string pair = " {6}\\(" + test::e7Field(14) + "," + test::e7Field(14) + "\\)";
  int passes = 0;
  for (std::size_t n = 3; n < lines.size(); ++n) {
    if (lines[n].find("PSTART-922") == std::string::npos) continue;
    ++passes;
    const std::string MSTEP = "(?: {8}\\d| {7}\\d\\d| {6}\\d{3})";  // I9, at most 999 attempts
    EXPECT_TRUE(test::matches(lines[n], "   " + std::to_string(passes) + MSTEP + pair + pair + pair +
                                            " PSTART-922"))
        << lines[n];
  }
  EXPECT_GE(passes, 2);
}

}  // namespace
}  // namespace terfld
