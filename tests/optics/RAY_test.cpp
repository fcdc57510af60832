#include <gtest/gtest.h>

#include <cmath>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "optics/optics.h"
#include "support/listing_reading.h"

namespace terfld {
namespace {

using test::captureListing;
using test::exponentFields;
using test::listingLines;

// A 100 MHz run, horizontal polarisation, standard exponential atmosphere
// (surface refractivity 315, scale height 7.35 km).
struct Atmosphere {
  double DEL = SGL(2.0E-6F) * 315.0;
  double SC = 3185.0 / 7.35;
  double K0 = 1.0 / (1.0 + DEL * (1.0 - SC));
  double CURV = SGL(3.14E-7F) / K0;
};

// Terminal heights and ray ranges. The ranges come from the parabolic
// geometry of a profile q = P0 + CURV z: a ray horizontal at height z0
// reaches the height z at 0.002 sqrt((z - z0)/CURV) (1 + DEL/2) km. They
// serve only to start the rays, whose Newton iteration uses the true profile.
struct Pair {
  cplx HLO, HHI;
  double DC, DH, DL;
};

Atmosphere standardRun(int4 IDEBUG) {
  const Atmosphere run;
  RUNCOM.AK = 0.02094395 * 100.0;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  RUNCOM.IDEBUG = IDEBUG;
  ATMCOM.DEL = run.DEL;
  ATMCOM.SC = run.SC;
  ATMCOM.CURV = run.CURV;
  return run;
}

Pair parabolicPair(const Atmosphere& run, double lo, double hi) {
  const auto range = [&](double dz) { return 0.002 * std::sqrt(dz / run.CURV) * (1.0 + run.DEL / 2.0); };
  return {{lo, 0.0}, {hi, 0.0}, range(hi - lo), range(hi), range(lo)};
}

struct Rays {
  F1<cplx, 9> H1;
  F1<cplx, 3> F, FDD, G;
};

int4 trace(const Atmosphere& run, int4 M, const Pair& p, double D, Rays& r) {
  RUNCOM.M = M;
  return RAY(run.DEL, run.SC, run.CURV, RUNCOM.M, MODES.P0, p.HLO, p.HHI, D, p.DC, p.DH, p.DL, r.H1,
             r.F, r.FDD, r.G);
}

// The profile term with P0 = 0 at a real height z (m), written out from
// q = n^2 exp(2z/a) - (1 + DEL), n^2 = 1 + DEL exp(-2 SC (exp(z/a) - 1)),
// with the differences taken without cancellation.
double profileWithoutParameter(const Atmosphere& run, double z) {
  const double c = 1.57E-7;
  return std::expm1(2.0 * c * z) + run.DEL * std::expm1(2.0 * c * z - 2.0 * run.SC * std::expm1(c * z));
}

double ANGF(const Atmosphere& run) { return run.CURV * 250.0 / (run.DEL * 0.5 + 1.0); }

// The starting value of the first Newton pass, P0 + DP0, from its RAY-2153
// line, with the error its seven printed digits allow: E14.7 rounds each
// value to 5E-7 of itself at most.
struct FirstPass {
  cplx start;
  double tolerance;
};
FirstPass firstPass(const std::string& listing) {
  for (const std::string& line : listingLines(listing)) {
    if (!line.starts_with("ITER=1 ")) continue;
    const std::vector<double> v = exponentFields(line);  // DP0, P0, H1
    const double tolerance = 5.0E-7 * (std::abs(cplx(v.at(0), v.at(1))) + std::abs(cplx(v.at(2), v.at(3))));
    return {cplx(v.at(0) + v.at(2), v.at(1) + v.at(3)), tolerance};
  }
  ADD_FAILURE() << "no first Newton pass in:\n" << listing;
  return {};
}

struct StationaryCase {
  int4 M;
  double D, lo, hi;
  const char* source;
};
const StationaryCase kStationary[] = {
    {1, 5.0, 50.0, 100.0, "direct ray rising to the higher terminal"},
    {1, 20.0, 50.0, 100.0, "direct ray with its turning point just below the lower terminal"},
    {2, 40.0, 50.0, 100.0, "direct ray through its lowest point"},
    {2, 65.0, 50.0, 100.0, "direct ray near the horizon"},
    {3, 5.0, 50.0, 100.0, "reflected ray, steep"},
    {3, 40.0, 50.0, 100.0, "reflected ray"},
    {3, 30.0, 100.0, 100.0, "reflected ray between equal heights"},
    {3, 20.0, 5.0, 30.0, "reflected ray, low terminals"},
};

TEST(RAY, FoundRayMakesThePhaseStationary) {
  for (const auto& c : kStationary) {
    SCOPED_TRACE(c.source);
    const Atmosphere run = standardRun(0);
    const Pair p = parabolicPair(run, c.lo, c.hi);
    Rays r;
    ASSERT_EQ(trace(run, c.M, p, c.D, r), 0);
    // The derivative of the phase F = P0 DTERM + I_1 in P0 vanishes: the
    // Newton step it would give next is below the acceptance bound
    // |DP0 / P0| < 1E-4 (the last pass accepted a step of that size, and
    // the residual after it is smaller still).
    const cplx DTERM = (RUNCOM.IAK * c.D * 500.0) / (run.DEL + 1.0);
    const cplx C2 = COMINT(2, c.M, p.HLO, p.HHI, r.H1);
    const cplx C3 = COMINT(3, c.M, p.HLO, p.HHI, r.H1);
    EXPECT_LT(std::abs((C2 + DTERM) / C3), 1.0E-4 * std::abs(MODES.P0(c.M)));
    // G = (q(HHI) q(HLO))^(-1/4) with q from the profile written out here.
    // The profile routine's short series for the refractivity factor stops
    // at the fourth power (squared argument up to 1E-4), which leaves some
    // 1E-16 in q, up to 1E-10 of a q near its turning point.
    const double qlo = profileWithoutParameter(run, c.lo) + MODES.P0(c.M).real();
    const double qhi = profileWithoutParameter(run, c.hi) + MODES.P0(c.M).real();
    ASSERT_EQ(MODES.P0(c.M).imag(), 0.0) << "a ray over real heights has a real parameter";
    EXPECT_NEAR(r.G(c.M).real(), std::pow(qhi * qlo, -0.25), 1.0E-10 * std::pow(qhi * qlo, -0.25));
  }
}

TEST(RAY, PhaseDifferenceOfTheTwoRaysIsThatOfTheEffectiveEarth) {
  // physics: at short range the reflected ray is longer than the direct one
  // by 2 h1' h2' / d, with the heights h' above the plane tangent at the
  // reflection point on an earth of effective radius K0 a (a = 6370 km,
  // K0 of the ground gradient). The reflection point equalises the grazing
  // angles h1'/d1 = h2'/d2, found here by bisection. The exponential
  // profile, whose gradient is not constant over the 100 m, and the reduced
  // distance of the program's phase term (a factor 1 + DEL/2) keep the two
  // within some 0.1 %; 0.2 % would still catch a wrong factor or sign.
  const Atmosphere run = standardRun(0);
  const double h1 = 50.0, h2 = 100.0;
  const Pair p = parabolicPair(run, h1, h2);
  const double ae = run.K0 * 6370.0E3;
  for (double D : {3.2, 5.0, 8.0, 12.0, 20.0}) {
    SCOPED_TRACE(D);
    const double d = D * 1000.0;
    double lo = 0.0, hi = d;
    const auto above = [&](double di, double h) { return h - di * di / (2.0 * ae); };
    for (int i = 0; i < 200; ++i) {
      const double d1 = (lo + hi) / 2.0;
      (above(d1, h1) / d1 > above(d - d1, h2) / (d - d1) ? lo : hi) = d1;
    }
    const double want = -RUNCOM.AK * 2.0 * above(lo, h1) * above(d - lo, h2) / d;
    Rays r;
    ASSERT_EQ(trace(run, 1, p, D, r), 0);
    ASSERT_EQ(trace(run, 3, p, D, r), 0);
    EXPECT_NEAR(r.F(3).imag() - r.F(1).imag(), want, 2.0E-3 * std::abs(want));
  }
}

// The reflection-point cubic, written out for the test.
double cubic(double x, double D, double DH, double DL) {
  return (DH * DH + DL * DL - (D - 2.0 * x) * (D - x)) * x - DH * DH * D;
}

TEST(RAY, ReflectedRayStartsFromTheRootOfTheCubic) {
  struct Case {
    double D, DH, DL;
    double root;  // 0: find it by bisection
    const char* source;
  };
  const Case cases[] = {
      {10.0, std::sqrt(18.0), 2.0, 6.0, "hand: (18 + 4 + 8) 6 = 18 10"},
      {30.0, 41.8548, 41.8548, 15.0, "equal horizons: mid-distance"},
      {5.0, 41.8548, 29.5956, 0.0, "bisection: steep ray"},
      {20.0, 41.8548, 29.5956, 0.0, "bisection"},
      {70.0, 41.8548, 29.5956, 0.0, "bisection: near the horizon"},
      {30.0, 41.8548, 12.0, 0.0, "bisection: very unequal horizons"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    double root = c.root;
    if (root == 0.0) {
      double a = c.D / 2.0, b = c.D * c.DH * c.DH / (c.DH * c.DH + c.DL * c.DL);
      for (int i = 0; i < 200; ++i) {
        const double m = (a + b) / 2.0;
        ((cubic(m, c.D, c.DH, c.DL) < 0.0) == (cubic(a, c.D, c.DH, c.DL) < 0.0) ? a : b) = m;
      }
      root = a;
    }
    const Atmosphere run = standardRun(2);
    const Pair p{{50.0, 0.0}, {100.0, 0.0}, c.DH, c.DH, c.DL};
    Rays r;
    const std::string listing = captureListing([&] { trace(run, 3, p, c.D, r); });
    const FirstPass first = firstPass(listing);
    // The search stops once a step moves less than 1E-4 of the estimate:
    // the start must lie within the values of the root moved by 1E-4 either
    // way (equal horizons take D/2 exactly), widened by the print.
    const auto startAt = [&](double x) {
      const double slope = ANGF(run) * (c.DH * c.DH / x - x);
      return slope * slope;
    };
    const double spread = c.DH == c.DL ? 0.0 : 1.0E-4;
    const double s1 = startAt(root * (1.0 - spread)), s2 = startAt(root * (1.0 + spread));
    EXPECT_GE(first.start.real(), std::min(s1, s2) - first.tolerance);
    EXPECT_LE(first.start.real(), std::max(s1, s2) + first.tolerance);
    EXPECT_EQ(first.start.imag(), 0.0);
  }
}

TEST(RAY, DirectRayStartsWithTheSlopeAtTheLowerTerminal) {
  // The second starting formula and its RAY-2143 line: q at the lower
  // terminal equals (ANGF (DC^2/D - D))^2, zero at D = DC.
  const Atmosphere run = standardRun(2);
  const Pair p = parabolicPair(run, 50.0, 100.0);
  struct Case {
    double D;
    const char* prefix;
    const char* source;
  };
  const Case cases[] = {
      {5.0, "D=  .5000000E+01   P0(1)=(", "hand: D in E14.7"},
      {p.DC, "D=  .2959", "at DC: the ray is horizontal at the lower terminal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Rays r;
    const std::string listing = captureListing([&] { trace(run, 1, p, c.D, r); });
    const std::vector<std::string> lines = listingLines(listing);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with(c.prefix)) << lines[0];
    const std::string e14(14, '#');
    EXPECT_TRUE(test::fitsTemplate(lines[0], "D=" + e14 + "   P0(1)=(" + e14 + "," + e14 + ") RAY-2143"))
        << lines[0];
    const std::vector<double> v = exponentFields(lines[0]);
    const double slope = ANGF(run) * (p.DC * p.DC / c.D - c.D);
    const double want = slope * slope - profileWithoutParameter(run, 50.0);
    EXPECT_NEAR(v.at(1), want, 5.0E-7 * std::abs(want));  // E14.7: seven digits
    EXPECT_EQ(v.at(2), 0.0);
  }
}

TEST(RAY, KindOneOnTheFirstStartingFormulaStartsItsOwnParameter) {
  // Reached with kind 1 only when DC >= DH + DL; here by a direct call with
  // DC = 75 km. The start of ray 1 is the four-horizon formula, written to
  // P0(1); P0(2) is left alone.
  const Atmosphere run = standardRun(2);
  Pair p = parabolicPair(run, 50.0, 100.0);
  p.DC = 75.0;
  const double D = 74.0;  // D <= DC, and D - DC >= DH + DL - D
  ASSERT_GE(D - p.DC, (p.DH + p.DL) - D);
  const cplx sentinel(0.123, 0.456);
  MODES.P0(1) = -sentinel;
  MODES.P0(2) = sentinel;
  Rays r;
  const std::string listing = captureListing([&] {
    try {
      trace(run, 1, p, D, r);
    } catch (const ProgramStop&) {
      // a start beyond the horizon may end in a turning-point failure; the
      // first pass has been printed by then or not at all
    }
  });
  const double A = ANGF(run);
  const double want = A * A * (D - p.DH - p.DL) * (D - p.DH + p.DL) * (D + p.DH - p.DL) *
                      (D + p.DH + p.DL) / (D * D);
  const FirstPass first = firstPass(listing);
  EXPECT_NEAR(first.start.real(), want, first.tolerance);
  EXPECT_EQ(MODES.P0(2), sentinel);
}

TEST(RAY, RayThatDoesNotSettlePrintsTheNotConvergedLine) {
  // Just beyond DC the direct ray has its lowest point at the lower
  // terminal, where the second phase derivative is singular: Newton's steps
  // alternate about the answer and shrink too slowly for nine passes. The
  // ray is not found, F, FDD, G keep what they held.
  struct Case {
    int4 IDEBUG;
    const char* want;
    const char* source;
  };
  const Case cases[] = {
      {0, "P0(2) HAS NOT CONVERGED IN RAY\n", "hand: layout with M = 2, plain listing"},
      {-1, "", "negative print level: silent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Atmosphere run = standardRun(c.IDEBUG);
    const Pair p = parabolicPair(run, 50.0, 100.0);
    Rays r;
    r.F(2) = r.FDD(2) = r.G(2) = cplx(7.0, 8.0);
    int4 found = 0;
    const std::string listing = captureListing([&] { found = trace(run, 2, p, 30.0, r); });
    EXPECT_EQ(found, 1);
    EXPECT_EQ(listing, c.want);
    EXPECT_EQ(r.F(2), cplx(7.0, 8.0));
    EXPECT_EQ(r.FDD(2), cplx(7.0, 8.0));
    EXPECT_EQ(r.G(2), cplx(7.0, 8.0));
  }
}

TEST(RAY, NoReflectionPointStopsTheProgram) {
  struct Case {
    int4 IDEBUG;
    double D;
    const char* want;
    const char* source;
  };
  const Case cases[] = {
      {1, 0.0, "DHIGH HAS NOT CONVERGED IN RAY RAY-2130\n", "hand: zero distance, bracket empty"},
      {1, -10.0, "DHIGH HAS NOT CONVERGED IN RAY RAY-2130\n", "hand: negative distance"},
      {0, 0.0, "", "plain listing: the stop is silent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Atmosphere run = standardRun(c.IDEBUG);
    const Pair p = parabolicPair(run, 50.0, 100.0);
    Rays r;
    const std::string listing =
        captureListing([&] { EXPECT_THROW(trace(run, 3, p, c.D, r), ProgramStop); });
    EXPECT_EQ(listing, c.want);
  }
}

TEST(RAY, LevelTwoPrintsEveryPassAndTheRayFound) {
  const Atmosphere run = standardRun(2);
  const Pair p = parabolicPair(run, 50.0, 100.0);
  Rays r;
  const std::string listing = captureListing([&] { ASSERT_EQ(trace(run, 3, p, 40.0, r), 0); });
  const std::vector<std::string> lines = listingLines(listing);
  // Passes: a record with the values, then the tag; then the summary.
  const std::string e14(14, '#'), e9(9, '#');
  const std::string pass = "ITER=#   DP0=(" + e14 + "," + e14 + ")   P0(3)=(" + e14 + "," + e14 +
                           ")   H1=(" + e14 + "," + e14 + ")";
  const std::string summary = "M=3 P0=(" + e9 + "," + e9 + ") H1=(" + e9 + "," + e9 + ") F=(" + e9 + "," +
                              e9 + ") FDD=(" + e9 + "," + e9 + ") G=(" + e9 + "," + e9 + ")";
  ASSERT_GE(lines.size(), 4u);
  const std::size_t passes = (lines.size() - 2) / 2;
  for (std::size_t i = 0; i < passes; ++i) {
    EXPECT_TRUE(test::fitsTemplate(lines[2 * i], pass)) << lines[2 * i];
    EXPECT_TRUE(lines[2 * i].starts_with("ITER=" + std::to_string(i + 1))) << lines[2 * i];
    EXPECT_EQ(lines[2 * i + 1], "RAY-2153");
  }
  const std::string& last = lines[2 * passes];
  ASSERT_TRUE(test::fitsTemplate(last, summary)) << last;
  EXPECT_EQ(lines[2 * passes + 1], "RAY-2171");
  // E9.2 keeps two digits: each printed value within 5 % of the result.
  const std::vector<double> v = exponentFields(last);
  const cplx got[] = {MODES.P0(3), r.H1(3), r.F(3), r.FDD(3), r.G(3)};
  ASSERT_EQ(v.size(), 10u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(v[2 * i], got[i].real(), 0.05 * std::abs(got[i].real())) << i;
    EXPECT_NEAR(v[2 * i + 1], got[i].imag(), 0.05 * std::abs(got[i].imag())) << i;
  }
}

}  // namespace
}  // namespace terfld
