#include <gtest/gtest.h>

#include <cmath>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "optics/optics.h"
#include "support/listing_reading.h"
#include "support/two_ray_sphere.h"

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

// The run areas for the atmosphere run at FREQ (MHz).
Atmosphere setUp(const Atmosphere& run, double FREQ, int4 IDEBUG) {
  RUNCOM.AK = 0.02094395 * FREQ;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  RUNCOM.IDEBUG = IDEBUG;
  ATMCOM.DEL = run.DEL;
  ATMCOM.SC = run.SC;
  ATMCOM.CURV = run.CURV;
  return run;
}

Atmosphere standardRun(int4 IDEBUG) { return setUp(Atmosphere{}, 100.0, IDEBUG); }

Pair parabolicPair(const Atmosphere& run, double lo, double hi) {
  const auto range = [&](double dz) { return 0.002 * std::sqrt(dz / run.CURV) * (1.0 + run.DEL / 2.0); };
  return {{lo, 0.0}, {hi, 0.0}, range(hi - lo), range(hi), range(lo)};
}

struct Rays {
  F1<cplx, MAXMOD> H1;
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
    // The derivative of the phase in P0 vanishes: that of the horizontal
    // term i AK x (sqrt(1 + DEL) - sqrt(1 + DEL - P0)), x = 1000 D m, is
    // i AK x / (2 sqrt(1 + DEL - P0)), written out here. The Newton step it
    // would give next, over the second derivative, is below the acceptance
    // bound |DP0 / P0| < 1E-4 (the last pass accepted a step of that size,
    // and the residual after it is smaller still).
    const double S = std::sqrt(1.0 + run.DEL - MODES.P0(c.M).real());
    const cplx horizontal1(0.0, RUNCOM.AK * c.D * 1000.0 / (2.0 * S));
    const cplx horizontal2(0.0, RUNCOM.AK * c.D * 1000.0 / (4.0 * S * S * S));
    const cplx C2 = COMINT(2, c.M, p.HLO, p.HHI, r.H1);
    const cplx C3 = COMINT(3, c.M, p.HLO, p.HHI, r.H1);
    EXPECT_LT(std::abs((C2 + horizontal1) / (C3 + horizontal2)), 1.0E-4 * std::abs(MODES.P0(c.M)));
    // G = (q(HHI) q(HLO) (sqrt(1 + DEL) S)^2)^(-1/4), with q from the
    // profile written out here. The profile routine's short series for
    // the refractivity factor stops at the fourth power (squared argument up
    // to 1E-4), which leaves some 1E-16 in q, up to 1E-10 of a q near its
    // turning point.
    const double qlo = profileWithoutParameter(run, c.lo) + MODES.P0(c.M).real();
    const double qhi = profileWithoutParameter(run, c.hi) + MODES.P0(c.M).real();
    ASSERT_EQ(MODES.P0(c.M).imag(), 0.0) << "a ray over real heights has a real parameter";
    const double G = std::pow(qhi * qlo * (1.0 + run.DEL) * S * S, -0.25);
    EXPECT_NEAR(r.G(c.M).real(), G, 1.0E-10 * G);
  }
}

TEST(RAY, PhaseDifferenceOfTheTwoRaysIsThatOfTheEffectiveEarth) {
  // physics: at short range the reflected ray is longer than the direct one
  // by 2 h1' h2' / d, with the heights h' above the plane tangent at the
  // reflection point on an earth of effective radius K0 a (a = 6370 km,
  // K0 of the ground gradient). The reflection point equalises the grazing
  // angles h1'/d1 = h2'/d2, found here by bisection. The exponential
  // profile, whose gradient is not constant over the 100 m, and the
  // refractive index at the ground (a factor 1 + DEL/2) keep the two within
  // some 0.1 %; 0.2 % would still catch a wrong factor or sign.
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

// The rays of one distance in an atmosphere of constant index sqrt(1 + DEL)
// (SC = 0), for terminals at the heights h1 < h2 (m) as read, mapped onto
// the flattened earth exactly, a ln(1 + h/a).
struct UniformRays {
  int4 M;  // kind of the direct ray
  Rays r;
};
UniformRays uniformRays(double DEL, double FREQ, double h1, double h2, double D) {
  const double a = 1.0 / 1.57E-7;
  Atmosphere uniform;
  uniform.DEL = DEL;
  uniform.SC = 0.0;
  uniform.K0 = 1.0 / (1.0 + DEL);
  uniform.CURV = SGL(3.14E-7F) / uniform.K0;
  const Atmosphere run = setUp(uniform, FREQ, 0);
  const Pair p = parabolicPair(run, a * std::log1p(h1 / a), a * std::log1p(h2 / a));
  UniformRays u{D <= p.DC ? 1 : 2, {}};
  EXPECT_EQ(trace(run, u.M, p, D, u.r), 0);
  EXPECT_EQ(trace(run, 3, p, D, u.r), 0);
  return u;
}

// The modulus of a ray's field (uV/m) as the rows form it from G, FDD and
// the distance D (km): |G^2 AK 5.625E12 / (FDD D)|^(1/2).
double rayAmplitude(const Rays& r, int4 M, double D) {
  return std::sqrt(std::abs(r.G(M) * r.G(M) * RUNCOM.AK * 5625000000000.0 / (r.FDD(M) * D)));
}

TEST(RAY, UniformAtmosphereGivesTheFieldOfStraightRays) {
  // physics: with SC = 0 the refractive index is n = sqrt(1 + DEL) at every
  // height, so the rays are straight lines over the sphere of the profile
  // term (radius 1/1.57E-7 m): the reflected ray's phase lags the direct
  // one's by AK n (L - R), L and R the lengths of the two paths, from the
  // two-ray reference (its reflection point equalises the grazing angles),
  // and the amplitudes are those of a point source of the same power,
  // n^(-1/2) e^(-i AK n R) / R (the power density is n |E|^2 / 2 eta0;
  // DEL = 0 is the atmosphere without refraction). Rays below
  // 0.03 rad (P0 < 0.001) keep the turning-point search on its
  // straight-line first guess, which alone serves without a gradient of
  // refractivity. The quadratures hold their integrals (up to 80 rad here)
  // to about 1E-7 of themselves, their seven-digit weights: 2E-5 rad. The
  // amplitude is compared with that of the same rays without atmosphere:
  // q and the phase scale with n node by node, so only rounding (1E-12)
  // stays, and 1E-9 is allowed. The phase term of the small-angle
  // approximation misses the phase by 7E-5 to 3E-2 rad; an amplitude
  // without the power factor, or normalised to the cosine of the ray's
  // angle instead of the horizontal wave number, is off by n^(1/2) or n,
  // 1.6E-4 or 3.2E-4.
  const double h1 = 300.0, h2 = 600.0;
  for (double FREQ : {100.0, 300.0}) {
    for (double D : {40.0, 80.0, 120.0}) {
      const UniformRays vacuum = uniformRays(0.0, FREQ, h1, h2, D);
      for (double DEL : {0.0, 6.3E-4}) {
        SCOPED_TRACE(testing::Message() << "DEL " << DEL << ", " << FREQ << " MHz, " << D << " km");
        const UniformRays u = uniformRays(DEL, FREQ, h1, h2, D);
        test::TwoRayCase geometry{FREQ, 15.0, 0.01, 2, h1, h2, D};
        geometry.index = std::sqrt(1.0 + DEL);
        const double want = -RUNCOM.AK * geometry.index * test::twoRayField(geometry).extraPath;
        EXPECT_NEAR(u.r.F(3).imag() - u.r.F(u.M).imag(), want, 2.0E-5);
        for (int4 M : {u.M, 3}) {
          const double ratio = rayAmplitude(u.r, M, D) / rayAmplitude(vacuum.r, M, D);
          EXPECT_NEAR(ratio, 1.0 / std::sqrt(geometry.index), 1.0E-9) << "ray " << M;
        }
      }
    }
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

TEST(RAY, RayThatDoesNotExistPrintsTheNotConvergedLine) {
  // Rays the caller never asks for: a reflected ray beyond the line of
  // sight (DH + DL is about 71 km for 50 and 100 m) and a direct ray of
  // kind 1 (rising from the lower terminal) at a distance only a ray
  // through a vertex reaches (DC is about 29.6 km). The iteration finds no
  // ray in nine passes, prints its line (M in I1) and leaves F, FDD, G as
  // they were.
  struct Case {
    int4 M;
    double D;
    int4 IDEBUG;
    const char* want;
    const char* source;
  };
  const Case cases[] = {
      {3, 80.0, 0, "P0(3) HAS NOT CONVERGED IN RAY\n", "reflected ray beyond the line of sight"},
      {1, 50.0, 0, "P0(1) HAS NOT CONVERGED IN RAY\n", "kind 1 beyond DC"},
      {3, 80.0, -1, "", "negative print level: silent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Atmosphere run = standardRun(c.IDEBUG);
    const Pair p = parabolicPair(run, 50.0, 100.0);
    ASSERT_GT(c.D, c.M == 3 ? p.DH + p.DL : p.DC);
    Rays r;
    r.F(c.M) = r.FDD(c.M) = r.G(c.M) = cplx(7.0, 8.0);
    int4 found = 0;
    const std::string listing = captureListing([&] { found = trace(run, c.M, p, c.D, r); });
    EXPECT_EQ(found, 1);
    EXPECT_EQ(listing, c.want);
    EXPECT_EQ(r.F(c.M), cplx(7.0, 8.0));
    EXPECT_EQ(r.FDD(c.M), cplx(7.0, 8.0));
    EXPECT_EQ(r.G(c.M), cplx(7.0, 8.0));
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
