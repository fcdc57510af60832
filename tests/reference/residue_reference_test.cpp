// The exact residue-series reference of tests/support against what is known
// independently of it: the program's nine-mode series far out, the nine-mode
// reference of the height equation, the exact two-ray field, Norton's
// flat-earth field, the Airy-function series over a perfect conductor, and
// its own consistency (more modes, coarser steps, the distance it claims).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

#include "common/areas.h"
#include "nearzone/reference.h"
#include "residue/residue_run.h"
#include "support/airy.h"
#include "support/height_equation.h"
#include "support/residue_reference.h"
#include "support/source_field.h"
#include "support/two_ray_sphere.h"

namespace terfld {
namespace {

using test::ReferenceCase;
using test::ReferenceField;
using test::ReferenceOptions;
using test::ReferenceStatus;
using test::ResidueReference;

constexpr double kLn10 = 2.302585092994045684;
struct Ground {
  double EPSLON, SIGMA;
  const char* name;
};
const Ground kSea{70.0, 5.0, "sea"}, kLand{15.0, 0.005, "land"}, kDry{4.0, 0.001, "dry"};

// ---------------------------------------------------------------------------
// The program's residue series far out, where nine modes converge well.

struct FarCase {
  double FREQ;
  Ground ground;
  int4 IPOLRN;
  double hr, ht, ANS;
  double dmin, dmax, dstep;  // the walk of the program's rows compared
};

const FarCase kFar[] = {
    {1.0, kSea, 1, 0.0, 0.0, 0.0, 300.0, 2000.0, 100.0},
    {1.0, kSea, 1, 100.0, 50.0, 315.0, 300.0, 2000.0, 100.0},
    {0.1, kLand, 2, 10.0, 30.0, 315.0, 500.0, 2000.0, 100.0},
    {0.01, kDry, 1, 0.0, 0.0, 0.0, 1000.0, 2000.0, 100.0},
    {3.0, kDry, 2, 1.5, 10.0, 0.0, 200.0, 1500.0, 100.0},
    {10.0, kLand, 1, 100.0, 50.0, 315.0, 200.0, 1000.0, 100.0},
    {30.0, kSea, 2, 10.0, 30.0, 0.0, 200.0, 600.0, 50.0},
    {100.0, kDry, 1, 1000.0, 1000.0, 315.0, 400.0, 600.0, 20.0},
    {300.0, kLand, 2, 2000.0, 100.0, 0.0, 300.0, 500.0, 20.0},
    {0.01, kSea, 1, 0.0, 0.0, 315.0, 1000.0, 2000.0, 100.0},
    {300.0, kSea, 2, 10.0, 30.0, 315.0, 100.0, 300.0, 20.0},
    {3.0, kSea, 1, 1000.0, 1000.0, 315.0, 300.0, 1000.0, 100.0},
};

// The program stops at the first term below 1.0E-5 of the sum in squared
// modulus, or at an Aitken value settled as well: up to sqrt(1.0E-5) of the
// amplitude is left out, 0.028 dB. Its eigenvalues and height gains are far
// more accurate than that, so 0.03 dB is the bound.
TEST(ResidueReference, AgreesWithTheProgramsSeriesFarOut) {
  for (const FarCase& c : kFar) {
    SCOPED_TRACE(testing::Message() << c.FREQ << " MHz " << c.ground.name << " IPOLRN " << c.IPOLRN
                                    << " " << c.hr << "/" << c.ht << " m ANS " << c.ANS);
    test::RunParameters run{c.FREQ, c.ground.EPSLON, c.ground.SIGMA, c.IPOLRN, c.ANS, 7.35, 0};
    test::ResidueRun r(run, {c.hr}, {c.ht});
    r.walk(c.dmin, c.dmax, c.dstep, 0);
    r.pair(1, 1, 1);
    const ResidueReference ref({c.FREQ, c.ground.EPSLON, c.ground.SIGMA, c.IPOLRN, c.hr, c.ht, c.ANS},
                               {.minDistance_km = c.dmin});
    // The same model: the constants of the run driver's set-up.
    EXPECT_NEAR(ref.DEL(), ATMCOM.DEL, 1.0E-15 * ATMCOM.DEL);
    EXPECT_NEAR(std::abs(ref.PSI0() - r.PSI0), 0.0, 1.0E-14 * std::abs(r.PSI0));
    const std::vector<double> D = r.distances(), E = r.fields();
    ASSERT_GT(D.size(), 1u);
    double worst = 0.0;
    for (std::size_t n = 0; n < D.size(); ++n) {
      if (D[n] == r.DM(1, 1)) continue;  // the hand-over, where nine modes settle barely
      const ReferenceField f = ref.field(D[n]);
      ASSERT_EQ(f.status, ReferenceStatus::Converged) << D[n] << " km";
      EXPECT_NEAR(E[n], f.E_dBuV_per_m, 0.03) << D[n] << " km";
      worst = std::max(worst, std::abs(E[n] - f.E_dBuV_per_m));
    }
    std::printf("program's series, %g MHz %s: %.4f dB at most over %zu rows (%d modes)\n", c.FREQ,
                c.ground.name, worst, D.size(), ref.modeCount());
  }
}

// ---------------------------------------------------------------------------
// The nine modes of the independent height-equation reference (fixed RK4 on
// the program's own profile function, continued from Airy's equation).

TEST(ResidueReference, ModesAgreeWithTheHeightEquationReference) {
  struct Case {
    test::RunParameters run;
    double hr, ht;
  };
  const Case cases[] = {
      {{1.0, 70.0, 5.0, 1, 315.0, 7.35, 0}, 300.0, 800.0},
      {{0.1, 15.0, 0.01, 2, 315.0, 7.35, 0}, 0.0, 500.0},
      {{1.0, 15.0, 0.005, 1, 0.0, 7.35, 0}, 100.0, 50.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.run.FREQ << " MHz IPOLRN " << c.run.IPOLRN << " ANS " << c.run.ANS);
    const cplx PSI0 = test::setUpRun(c.run);
    const ResidueReference ref({c.run.FREQ, c.run.EPSLON, c.run.SIGMA, c.run.IPOLRN, c.hr, c.ht, c.run.ANS},
                               {.maxModes = 9, .minDistance_km = 1.0});
    ASSERT_EQ(ref.modeCount(), 9);
    double worstP0 = 0.0, worstFID = 0.0, worstH = 0.0;
    for (int4 M = 1; M <= 9; ++M) {
      const test::ReferenceMode want = test::referenceMode(M, PSI0);
      const auto& got = ref.modes()[static_cast<std::size_t>(M - 1)];
      worstP0 = std::max(worstP0, std::abs(got.P0 - want.P0) / std::abs(want.P0));
      worstFID = std::max(worstFID, std::abs(got.FID - want.FID) / std::abs(want.FID));
      const std::vector<cplx> lnh = test::lnHeightGain(test::HeightEquation{}, want.P0,
                                                       {test::modifiedHeight(c.hr), test::modifiedHeight(c.ht)});
      const cplx hR = c.hr == 0.0 ? 1.0 : std::exp(lnh[0]), hT = c.ht == 0.0 ? 1.0 : std::exp(lnh[1]);
      worstH = std::max({worstH, std::abs(std::exp(got.lnhR) / hR - 1.0), std::abs(std::exp(got.lnhT) / hT - 1.0)});
    }
    // The RK4 reference holds its eigenvalues to 1E-8 (its step gap) and
    // its height gains to about 1E-5.
    EXPECT_LT(worstP0, 1.0E-8);
    EXPECT_LT(worstFID, 1.0E-6);
    EXPECT_LT(worstH, 1.0E-5);
    std::printf("nine modes against the RK4 reference: P0 %.1e, FID %.1e, height gain %.1e\n", worstP0, worstFID,
                worstH);
  }
}

// ---------------------------------------------------------------------------
// The exact two-ray field in line of sight at VHF, between elevated
// terminals. The mode sum holds there only near the horizon: deeper in, its
// terms grow beyond their sum by more than 1E6 and it reports Cancellation.
// The two rays hold only where the reflection point lies more than a few
// Fock angles (2/ka)^(1/3) of grazing from the horizon. Where both hold
// (grazing at 2.3 to 3.2 Fock angles), the two fields differ by less than 3 %
// of the direct ray's amplitude; that is the rays' diffraction correction,
// which grows toward the horizon (5 % at 1.5 Fock angles). Compared as
// amplitudes over the direct ray, since near a null of the lobes a small
// difference is many dB.

TEST(ResidueReference, AgreesWithTheTwoRayFieldInLineOfSight) {
  struct Case {
    double FREQ;
    Ground ground;
    int IPOLRN;
    double h1, h2, d0, d1;
  };
  const Case cases[] = {
      {100.0, kSea, 2, 1000.0, 300.0, 60.0, 82.0},
      {100.0, kLand, 2, 500.0, 500.0, 55.0, 70.0},
      {30.0, kLand, 1, 2000.0, 2000.0, 150.0, 175.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FREQ << " MHz " << c.ground.name << " " << c.h1 << "/" << c.h2);
    // The reference's source, the 1 kW monopole, is the two rays' (150 mV/m
    // at 1 km each).
    const ResidueReference ref({c.FREQ, c.ground.EPSLON, c.ground.SIGMA, c.IPOLRN, c.h1, c.h2, 0.0},
                               {.maxModes = 800, .minDistance_km = c.d0});
    const double fock = std::cbrt(2.0 / (ref.AK() / 1.57E-7));
    int compared = 0;
    double worst = 0.0;
    for (double D = c.d0; D <= c.d1; D += 0.5) {
      const ReferenceField f = ref.field(D);
      const test::TwoRayField rays =
          test::twoRayField({c.FREQ, c.ground.EPSLON, c.ground.SIGMA, c.IPOLRN, c.h1, c.h2, D});
      if (f.status != ReferenceStatus::Converged || rays.grazing < 2.3 * fock) continue;
      ++compared;
      const double gap = std::abs(std::pow(10.0, f.E_dBuV_per_m / 20.0) - std::pow(10.0, rays.E / 20.0)) /
                         std::pow(10.0, rays.direct / 20.0);
      worst = std::max(worst, gap);
      EXPECT_LT(gap, 0.03) << D << " km, grazing " << rays.grazing / fock << " Fock angles";
    }
    EXPECT_GE(compared, 5);
    std::printf("two rays, %g MHz %g/%g m: %d distances, largest gap %.4f of the direct ray\n", c.FREQ, c.h1, c.h2,
                compared, worst);
  }
}

// ---------------------------------------------------------------------------
// Norton's flat-earth field at low frequencies and distances short against
// the earth's curvature scale (a^2 lambda)^(1/3), terminals on the ground:
// E = E0 |1 + tau i sqrt(pi) w(tau)| / d, tau = -PSI0 sqrt(k d)(1 - i)/2.
// The flat earth leaves out the curvature, which lowers the field by more
// as the distance grows over that scale, x: Norton's field stands above the
// reference, by less than 0.12 dB up to x = 0.05 (measured 0.034 to 0.106
// dB), and by more at each longer distance of a case.

TEST(ResidueReference, AgreesWithNortonsFlatEarthFieldNearTheSource) {
  struct Case {
    double FREQ;
    Ground ground;
    int IPOLRN;
    std::vector<double> D;
  };
  const Case cases[] = {
      {0.01, kDry, 1, {30.0, 40.0, 50.0}},
      {0.01, kLand, 2, {40.0, 50.0}},
      {0.1, kLand, 1, {15.0, 20.0, 25.0}},
      {0.1, kDry, 2, {20.0, 25.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FREQ << " MHz " << c.ground.name << " IPOLRN " << c.IPOLRN);
    const ResidueReference ref({c.FREQ, c.ground.EPSLON, c.ground.SIGMA, c.IPOLRN, 0.0, 0.0, 0.0},
                               {.maxModes = 800, .minDistance_km = c.D.front()});
    double previous = 0.0;
    for (double D : c.D) {
      const ReferenceField f = ref.field(D);
      const double dm = D * 1000.0;
      const cplx P = std::sqrt(ref.AK() * dm) * cplx(0.5, -0.5);
      const cplx tau = -ref.PSI0() * P;
      const cplx F = 1.0 + tau * nearzone_reference::f(tau);
      const double norton = 10.0 * std::log10(std::norm(F) * test::kMonopoleFieldSquared / (D * D));
      std::printf("Norton, %g MHz %s IPOLRN %d, %g km: %.4f dB from the reference (%d modes)\n", c.FREQ,
                  c.ground.name, c.IPOLRN, D, norton - f.E_dBuV_per_m, f.modes);
      EXPECT_EQ(f.status, ReferenceStatus::Converged) << D << " km";
      const double curvature = norton - f.E_dBuV_per_m;
      EXPECT_GT(curvature, previous) << D << " km";
      EXPECT_LT(curvature, 0.12) << D << " km";
      previous = curvature;
    }
  }
}

// ---------------------------------------------------------------------------
// A perfect conductor (vertical polarisation, SIGMA 1E12): the modes of the
// linear profile q = P0 + (2/a) z are the zeros a'_m of Ai', and with
// lambda = (k^2 2/a)^(-1/3) exp(-i pi/3) the series has P0 = (2/a) lambda
// a'_m and FID = a'_m / ((2/a) lambda^2) in closed form. The exponential
// profile departs from the linear one by the curvature of exp(2z/a) over
// the turning point's height, a part in ka^(2/3).

double airyPrimeZero(int m) {
  if (m <= 9) return test::kAiPrimeZeros[m - 1];
  const double t = 3.0 * std::numbers::pi / 8.0 * (4.0 * m - 3.0);
  const double t2 = 1.0 / (t * t);
  return -std::pow(t, 2.0 / 3.0) * (1.0 - 7.0 / 48.0 * t2 + 35.0 / 288.0 * t2 * t2);
}

double airyConductorField(double FREQ, double D, int modes) {
  const double k = 0.02094395 * FREQ, c = 3.14E-7;
  const cplx lambda = std::cbrt(1.0 / (k * k * c)) * std::polar(1.0, -std::numbers::pi / 3.0);
  const cplx ik(0.0, k);
  cplx sum(0.0, 0.0);
  for (int m = 1; m <= modes; ++m) {
    const double am = airyPrimeZero(m);
    const cplx P0 = c * lambda * am;
    const cplx FID = am / (c * lambda * lambda);
    const cplx S = principalSqrt(1.0 - P0);
    sum += std::exp(-1000.0 * D * ik * (S - 1.0) - principalLog(-2.0 * S * FID) +
                    0.5 * std::log(test::kMonopoleFieldSquared * test::kResidueSpreading * k * k * k));
  }
  return 10.0 * std::log10(std::norm(sum) / std::sin(D * 0.000157));
}

TEST(ResidueReference, PerfectConductorApproachesTheAiryFunctionSeries) {
  struct Case {
    double FREQ, tol;
    std::vector<double> D;
  };
  const Case cases[] = {
      {30.0, 0.01, {20.0, 100.0, 400.0}},
      {300.0, 0.002, {10.0, 50.0, 200.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FREQ << " MHz");
    const ResidueReference ref({c.FREQ, 15.0, 1.0E12, 1, 0.0, 0.0, 0.0}, {.minDistance_km = c.D.front()});
    for (double D : c.D) {
      const ReferenceField f = ref.field(D);
      const double want = airyConductorField(c.FREQ, D, f.modes);
      std::printf("perfect conductor, %g MHz, %g km: the Airy series %.5f dB from the reference\n", c.FREQ, D,
                  want - f.E_dBuV_per_m);
      EXPECT_NEAR(f.E_dBuV_per_m, want, c.tol) << D << " km";
    }
  }
}

// The source's normalisation of the series: close to the source Fock's
// series of the perfect conductor tends to the field E0/d of the source, the
// attenuation function falling below 1 by a term in X^(3/2), X the distance
// over (2 a^2 / k)^(1/3). At 30 MHz (50.5 km) with the closed-form modes
// (thousands of them), X = 0.01 and 0.02 give the limit within 0.001 dB;
// the spreading factor over the sphere moves it by 0.059 dB.
TEST(ResidueReference, FockSeriesOfThePerfectConductorTendsToTheSourceField) {
  const double FREQ = 30.0, k = 0.02094395 * FREQ;
  const double scale_km = std::cbrt(2.0 / (k * 1.57E-7 * 1.57E-7)) / 1000.0;
  const auto departure = [&](double X) {
    const double D = X * scale_km;
    return airyConductorField(FREQ, D, 40000) - 20.0 * std::log10(std::sqrt(test::kMonopoleFieldSquared) / D);
  };
  const double d1 = departure(0.01), d2 = departure(0.02);
  // d = A + B X^(3/2) through both points; A is the limit at the source.
  const double r = std::pow(2.0, 1.5);
  const double limit = (r * d1 - d2) / (r - 1.0);
  std::printf("Fock series less E0/d: %.5f dB at X = 0.01, %.5f at 0.02, limit %.5f\n", d1, d2, limit);
  EXPECT_LT(d2, d1);
  EXPECT_NEAR(limit, 0.0, 0.001);
}

// ---------------------------------------------------------------------------
// Consistency: fifty more modes change a converged field by less than the
// tail it reports; coarser Taylor steps change nothing that shows; the
// distance from which the reference claims to hold is where its status
// changes; a too-short distance says so.

TEST(ResidueReference, MoreModesAndFinerStepsChangeNothingThatShows) {
  const ReferenceCase cases[] = {
      {1.0, 15.0, 0.005, 1, 10.0, 30.0, 315.0},
      {30.0, 70.0, 5.0, 2, 1000.0, 1000.0, 0.0},
      {0.1, 4.0, 0.001, 1, 1.5, 10.0, 0.0},
  };
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FREQ_MHz << " MHz " << c.hr_m << "/" << c.ht_m);
    const ResidueReference ref(c, {.maxModes = 600, .minDistance_km = 5.0});
    const ResidueReference coarse(c, {.maxModes = 600, .minDistance_km = 5.0, .stepTolerance = 1.0E-11});
    const double from = ref.validFrom_km();
    ASSERT_LT(from, 100.0);
    ASSERT_GT(ref.modeCount(), 100);
    for (double D : {from * 1.02, 2.0 * from, 10.0 * from}) {
      const ReferenceField all = ref.field(D);
      ASSERT_EQ(all.status, ReferenceStatus::Converged) << D << " km";
      const ReferenceField fewer = ref.field(D, ref.modeCount() - 50);
      // The first n - 50 modes converge as well at twice the distance.
      std::printf("%g MHz %g km: %d modes, tail %.1e; 50 fewer move it %.2e dB, coarser steps %.2e dB\n",
                  c.FREQ_MHz, D, all.modes, all.tail, all.E_dBuV_per_m - fewer.E_dBuV_per_m,
                  all.E_dBuV_per_m - coarse.field(D).E_dBuV_per_m);
      if (fewer.status == ReferenceStatus::Converged) {
        EXPECT_NEAR(all.E_dBuV_per_m, fewer.E_dBuV_per_m, 20.0 / kLn10 * fewer.tail + 1.0E-9);
      }
      // Finer steps move a field by the rounding its cancellation allows.
      EXPECT_NEAR(all.E_dBuV_per_m, coarse.field(D).E_dBuV_per_m, 20.0 / kLn10 * 1.0E-10 * all.cancellation + 1.0E-6);
    }
    EXPECT_NE(ref.field(from / 1.02).status, ReferenceStatus::Converged);
  }
}

// Near the source the atmosphere acts only through the curvature of the
// profile, a correction that vanishes with the distance over the curvature
// scale: with and without it the fields of hundreds of modes meet toward
// the source (measured 0.006 dB at 8 km, 0.04 dB at 30 km, 1 MHz over
// land), and part steadily farther out.
TEST(ResidueReference, TheAtmosphereFadesTowardTheSource) {
  ReferenceCase c{1.0, 15.0, 0.005, 1, 0.0, 0.0, 0.0};
  const ResidueReference plain(c, {.maxModes = 600, .minDistance_km = 8.0});
  c.ANS_N = 315.0;
  const ResidueReference refracted(c, {.maxModes = 600, .minDistance_km = 8.0});
  double previous = 0.0;
  for (double D : {8.0, 10.0, 15.0, 20.0, 30.0}) {
    const ReferenceField a = plain.field(D), b = refracted.field(D);
    ASSERT_EQ(a.status, ReferenceStatus::Converged) << D << " km";
    ASSERT_EQ(b.status, ReferenceStatus::Converged) << D << " km";
    const double gap = b.E_dBuV_per_m - a.E_dBuV_per_m;
    EXPECT_GT(gap, previous) << D << " km";
    previous = gap;
  }
  EXPECT_LT(refracted.field(8.0).E_dBuV_per_m - plain.field(8.0).E_dBuV_per_m, 0.01);
}

// The mode search across the cases of the hand-over study: 10 kHz to
// 300 MHz, sea vertical and dry ground horizontal (the smallest and largest
// ground impedances), the lowest and the most elevated pair, with the
// atmosphere. Every case finds its modes in sequence, and the series holds
// from a distance short of the 1000 km where nine modes are already plenty.
TEST(ResidueReference, FindsItsModesAcrossTheHandOverCases) {
  for (double FREQ : {0.01, 0.1, 1.0, 3.0, 10.0, 30.0, 100.0, 300.0}) {
    for (const auto& [ground, IPOLRN] : {std::pair{kSea, 1}, std::pair{kDry, 2}}) {
      for (const auto& [hr, ht] : {std::pair{0.0, 0.0}, std::pair{2000.0, 100.0}}) {
        SCOPED_TRACE(testing::Message() << FREQ << " MHz " << ground.name << " " << hr << "/" << ht);
        const ReferenceCase c{FREQ, ground.EPSLON, ground.SIGMA, IPOLRN, hr, ht, 315.0};
        const ResidueReference ref(c, {.maxModes = 120, .minDistance_km = 1.0});
        EXPECT_FALSE(ref.searchFailed());
        EXPECT_EQ(ref.modeCount(), 120);
        EXPECT_LT(ref.validFrom_km(), 1000.0);
      }
    }
  }
}

}  // namespace
}  // namespace terfld
