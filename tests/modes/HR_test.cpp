#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "support/height_equation.h"
#include "support/listing_capture.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

using test::RunParameters;

double relDiff(const cplx& got, const cplx& want) { return std::abs(got - want) / std::abs(want); }

void runHR(const int4& M, const cplx& PSI0) {
  RUNCOM.M = M;
  HR(M, PSI0, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV);
}

struct DeckCase {
  RunParameters run;
  const char* source;
};
const DeckCase kDecks[] = {
    {test::defaultDeck(), "default deck: 1 MHz over sea, vertical polarisation"},
    {test::horizontalLandDeck(), "0.1 MHz over land, horizontal polarisation"},
};

// The nine eigenvalues against the independent solution of the same height
// equation. The reference changes by 3e-10 when its steps are halved. HR
// integrates with TOL 1.0E-11, a squared relative error of 5.0E-11 per
// double step: its second integration, from below the turning point to the
// ground, leaves 1.0e-6 of P0 (with TOL 1.0E-15 the two agree to 3e-8), so
// 2e-6 is what the algorithm meets. FID carries the integrated d(rho)/dP0
// to the final P0 with the last correction times R2, an estimate of the
// second derivative; after a last correction of 1e-3 of P0 that leaves
// some 5e-5.
TEST(HR, NineModesAgreeWithTheIndependentSolution) {
  for (const auto& deck : kDecks) {
    SCOPED_TRACE(deck.source);
    const cplx PSI0 = test::setUpRun(deck.run);
    F1<cplx, MAXMOD> P0, FID;
    for (int4 M = 1; M <= 9; ++M) {
      runHR(M, PSI0);
      P0(M) = MODES.P0(M);
      FID(M) = MODES.FID(M);
    }
    for (int4 M = 1; M <= 9; ++M) {
      SCOPED_TRACE(M);
      const test::ReferenceMode ref = test::referenceMode(M, PSI0);
      ASSERT_LT(ref.stepGap, 1e-8);
      EXPECT_LT(relDiff(P0(M), ref.P0), 2e-6);
      EXPECT_LT(relDiff(FID(M), ref.FID), 1e-4);
    }
  }
}

// Zeros of Ai' (from the Maclaurin series in 80-digit arithmetic).
const double kAiPrimeZeros[9] = {-1.018792971647471, -3.248197582179837, -4.820099211178736,
                                 -6.163307355639486, -7.372177255047770, -8.488486734019721,
                                 -9.535449052433547, -10.52766039695741, -11.47505663348024};

// Without atmosphere and over an almost perfect conductor the modes are
// those of q = exp(2z/a) - 1 + P0 with u'(0) = 0: the zeros a' of Ai'
// scaled as PSTART scales them, P0 = a'/CZ^2 with CZ^2 = (AK/AL)^2 e^(i pi/3),
// AL = (AK2 CURV)^(1/3), shifted by the curvature c^2 z^2/2 of the profile
// (c = 2/a). First-order perturbation with the Airy moments
// int (t - a')^2 Ai^2 dt / int Ai^2 dt = 8a'^2/15 - 1/(5a') gives the
// relative shift -(8a'^2/15 - 1/(5a'))/(2 CZ^2 a'), 2e-4 for the first
// mode to 2e-3 for the ninth, and the surface term XI = CZ PSI0 moves a' by
// XI/a'. The perturbation result holds to its second order (a few 1e-6)
// and HR to its 1e-6.
TEST(HR, WithoutAtmosphereOverAConductorTheModesAreScaledZerosOfAiPrime) {
  RunParameters run;
  run.ANS = 0.0;
  run.SIGMA = 1.0E12;
  const cplx PSI0 = test::setUpRun(run);
  const double AL = std::cbrt(RUNCOM.AK2 * ATMCOM.CURV);
  const cplx CZ2 = std::pow(RUNCOM.AK / AL, 2) * std::polar(1.0, std::numbers::pi / 3);
  const cplx XI = std::sqrt(CZ2) * PSI0;
  for (int4 M = 1; M <= 9; ++M) {
    SCOPED_TRACE(M);
    runHR(M, PSI0);
    const double a = kAiPrimeZeros[M - 1];
    const cplx scaledZero = a / CZ2;
    const double curvature = std::abs((8.0 * a * a / 15.0 - 1.0 / (5.0 * a)) / (2.0 * CZ2 * a));
    const double difference = relDiff(MODES.P0(M), scaledZero);
    EXPECT_GT(difference, 0.5 * curvature);  // the order of 1e-3 ...
    EXPECT_LT(difference, 1.5 * curvature);
    const cplx perturbed = (a + XI / a) / CZ2 * (1.0 - (8.0 * a * a / 15.0 - 1.0 / (5.0 * a)) / (2.0 * CZ2 * a));
    EXPECT_LT(relDiff(MODES.P0(M), perturbed), 5e-6);  // ... and it is the curvature
  }
}

// IDEBUG 2: per pass the path (HR-1107, whose second record "HR-1107"
// loses its H to carriage control), the two integrations (HR-1112,
// HR-1123) and the correction (HR-1138).
TEST(HR, DebugPrintsThePathTheIntegrationsAndTheCorrection) {
  RunParameters run;
  run.IDEBUG = 2;
  const cplx PSI0 = test::setUpRun(run);
  test::ListingCapture listing;
  runHR(1, PSI0);
  const std::vector<std::string> lines = listing.lines();
  const std::string e14 = test::e7Field(14);
  const std::string pair = "\\(" + e14 + "," + e14 + "\\)";
  int paths = 0, corrections = 0;
  for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
    if (lines[n].rfind("HA=(", 0) == 0) {
      ++paths;
      EXPECT_TRUE(test::matches(lines[n], "HA=" + pair + "   HB=" + pair + "   H1=" + pair)) << lines[n];
      EXPECT_EQ(lines[n + 1], "R-1107");
      const std::string four = e14 + e14 + e14 + e14;
      const std::string MSTEP = "(?:  \\d| \\d\\d|\\d{3})";
      EXPECT_TRUE(test::matches(lines[n + 2], "FIA=" + four + " FIB=" + four + " MSTEP=" + MSTEP))
          << lines[n + 2];
      EXPECT_EQ(lines[n + 3], "HR-1112");
      EXPECT_TRUE(test::matches(lines[n + 4], "RB =" + four + " R0 =" + four + " MSTEP=" + MSTEP))
          << lines[n + 4];
      EXPECT_EQ(lines[n + 5], "HR-1123");
    }
    if (lines[n].rfind("ITER=", 0) == 0) {
      ++corrections;
      EXPECT_TRUE(test::matches(lines[n], "ITER=" + std::to_string(corrections) + "   ERR=" + test::e7Field(15)))
          << lines[n];
      EXPECT_TRUE(test::matches(lines[n + 1], "DP0=" + pair + "   DDP0=" + pair + "   P0\\(1\\)=" + pair))
          << lines[n + 1];
      ASSERT_LT(n + 2, lines.size());
      EXPECT_EQ(lines[n + 2], "HR-1138");
    }
  }
  EXPECT_GE(paths, 2);
  EXPECT_EQ(corrections, paths);
}

// A ducting surface layer (HSCALE 1.5 km: 1 + DEL (1 - SC) < 0, CURV < 0):
// the path of the first integration then takes the Airy length of the
// bare earth, HA - H1 = 5 (AK2 3.14E-7)^(-1/3) exp(-i pi/3), as the first
// HR-1107 record shows it (seven digits of heights of some 10 km: 1e-6 of
// the 10 km difference, and the single-precision exponent adds 1e-8).
TEST(HR, DuctingSurfaceLayerTakesTheBareEarthLength) {
  RunParameters run;
  run.HSCALE = 1.5;
  run.IDEBUG = 2;
  const cplx PSI0 = test::setUpRun(run);
  ASSERT_LT(ATMCOM.CURV, 0.0);
  test::ListingCapture listing;
  runHR(1, PSI0);
  for (const std::string& line : listing.lines()) {
    if (line.rfind("HA=(", 0) != 0) continue;
    double v[6];
    ASSERT_EQ(std::sscanf(line.c_str(), "HA=(%lf,%lf)   HB=(%lf,%lf)   H1=(%lf,%lf)", &v[0], &v[1], &v[2],
                          &v[3], &v[4], &v[5]),
              6);
    const cplx HA(v[0], v[1]), H1(v[4], v[5]);
    const cplx want = 5.0 * std::cbrt(1.0 / (RUNCOM.AK2 * 3.14E-7)) * std::polar(1.0, -std::numbers::pi / 3);
    EXPECT_LT(std::abs((HA - H1) - want), 2e-6 * std::abs(want));
    return;
  }
  ADD_FAILURE() << "no HR-1107 record";
}

struct FatalDeck {
  RunParameters run;
  int4 M;
  const char* message;
  const char* source;
};
// Strongly ducting surface layers (CURV < 0), where the straight-line
// comparison fails.
const FatalDeck kFatal[] = {
    {{0.1, 70.0, 5.0, 1, 1000.0, 1.0, 1}, 1, "P0(M) HAS NOT CONVERGED PSTART-918",
     "phase Newton of the starting value"},
    {{10.0, 70.0, 5.0, 1, 1000.0, 1.5, 1}, 1, "Z0 HAS NOT CONVERGED PSTART-936",
     "outer iteration of the starting value"},
    {{10.0, 70.0, 5.0, 2, 1000.0, 2.0, 1}, 1, "NO CONVERGENCE IN EIGEN HR-1144", "refinement"},
};

TEST(HR, FatalEndsPrintTheirMessageAndStop) {
  for (const auto& c : kFatal) {
    SCOPED_TRACE(c.source);
    const cplx PSI0 = test::setUpRun(c.run);
    test::ListingCapture listing;
    EXPECT_THROW(runHR(c.M, PSI0), ProgramStop);
    const std::vector<std::string> lines = listing.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.message);
  }
}

}  // namespace
}  // namespace terfld
