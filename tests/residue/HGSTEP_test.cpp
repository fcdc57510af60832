// The height-gain step against an independent solution of the height
// equation h'' + AK^2 q(z) h = 0 on the real axis: the linear equation for
// (h, h') by classical Runge-Kutta with metre steps, its logarithm followed
// step by step, and above twice the changeover height the WKB continuation
// ln h(z1) = ln h(z0) - i AK int sqrt(q) dz - ln(q(z1)/q(z0))/4
//            + int (5 q'^2/(16 q^2) - q''/(4 q))/(2 i AK sqrt(q)) dz
// by Gauss-Legendre quadrature, q' and q'' by central differences. Each
// band is recognised by what the second variable means afterwards: R below
// the turning point, y = h'/h above it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/areas.h"
#include "modes/modes.h"
#include "residue/residue.h"
#include "support/height_equation.h"
#include "support/quadrature.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

// q(z) of mode 1 at a real height z (m) from its closed form, the small
// differences exp(x) - 1 taken by expm1.
cplx profile(double z) {
  const double x1 = std::expm1(z * 1.57E-7);
  const double x2 = std::expm1(-2.0 * ATMCOM.SC * x1);
  return x1 * (x1 + 2.0) * (1.0 + ATMCOM.DEL * (x2 + 1.0)) + ATMCOM.DEL * x2 + MODES.P0(1);
}

cplx localWave(double z) { return RUNCOM.IAK * principalSqrt(profile(z)); }
cplx reflectionToY(const cplx& R, double z) { return localWave(z) * (1.0 - R) / (1.0 + R); }
cplx yToReflection(const cplx& y, double z) { return (localWave(z) - y) / (localWave(z) + y); }

struct Gain {
  cplx y;    // h'/h
  cplx lnh;  // ln h, continuous along the way
};

// The linear equation from z0 to z1 in steps of about a metre; h is set
// back to 1 after each step, its logarithm added to ln h.
Gain exactGain(Gain g, double z0, double z1) {
  const int n = static_cast<int>(std::ceil(std::fabs(z1 - z0))) + 1;
  const double dz = (z1 - z0) / n;
  auto rhs = [](double z, const cplx& h) { return -RUNCOM.AK2 * profile(z) * h; };
  cplx h(1.0, 0.0);
  cplx d = g.y;
  for (int i = 0; i < n; ++i) {
    const double z = z0 + i * dz;
    const cplx k1h = d, k1d = rhs(z, h);
    const cplx k2h = d + 0.5 * dz * k1d, k2d = rhs(z + 0.5 * dz, h + 0.5 * dz * k1h);
    const cplx k3h = d + 0.5 * dz * k2d, k3d = rhs(z + 0.5 * dz, h + 0.5 * dz * k2h);
    const cplx k4h = d + dz * k3d, k4d = rhs(z + dz, h + dz * k3h);
    h += dz / 6.0 * (k1h + 2.0 * k2h + 2.0 * k3h + k4h);
    d += dz / 6.0 * (k1d + 2.0 * k2d + 2.0 * k3d + k4d);
    g.lnh += std::log(h);
    d /= h;
    h = 1.0;
  }
  g.y = d;
  return g;
}

cplx secondOrderSlope(double z) {
  const double h = 10.0;
  const cplx q = profile(z), q1 = (profile(z + h) - profile(z - h)) / (2.0 * h);
  const cplx q2 = (profile(z + h) - 2.0 * q + profile(z - h)) / (h * h);
  return (5.0 * q1 * q1 / (16.0 * q * q) - q2 / (4.0 * q)) / (2.0 * RUNCOM.IAK * principalSqrt(q));
}

cplx wkbGain(const cplx& lnh, double z0, double z1) {
  const cplx phase = test::integrate01(
      [&](double t) { return principalSqrt(profile(z0 + t * (z1 - z0))); }, 16, 40);
  const cplx correction =
      test::integrate01([&](double t) { return secondOrderSlope(z0 + t * (z1 - z0)); }, 16, 40);
  return lnh - RUNCOM.IAK * phase * (z1 - z0) - std::log(profile(z1) / profile(z0)) / 4.0 +
         correction * (z1 - z0);
}

// 1 MHz over sea and a mode-1 eigenvalue of about the size the run has: the
// turning point lies near 1.1 km. Its real part is the ZT that HGSTEP reads.
// The phase-integral form takes over at HC, twice the changeover height.
double setUpMode(const cplx& P0, double HC) {
  test::setUpRun(test::RunParameters{});
  RUNCOM.M = 1;
  MODES.P0(1) = P0;
  TURNPT.H1(1) = test::profileRoot(-P0 / ATMCOM.CURV);
  HCHAR.HCH(1) = HC / 2.0;
  return TURNPT.H1(1).real();
}

const cplx kTrapped(-2.5E-4, 4.3E-4);   // turning point above the ground
const cplx kLeaky(2.5E-4, 4.3E-4);      // turning point below the ground

// At the ground, h = 1 and R from the impedance condition of some ground.
Gain groundState() {
  const cplx PSI0(0.0118, -0.0118);
  const cplx R = 1.0 - (2.0 * PSI0) / (principalSqrt(MODES.P0(1)) + PSI0);
  return {reflectionToY(R, 0.0), cplx(0.0, 0.0)};
}

void startAt(const Gain& g, double z, double ZT) {
  HGCOM.HGY(1) = z < ZT ? yToReflection(g.y, z) : g.y;
  HGCOM.HGY(2) = g.lnh;
}

// The integrator accepts a double step when the squared relative size of
// its Richardson estimate is at most 5 TOL = 5.0E-10, i.e. about 2.2E-5 per
// step, and the steps grow while they meet it; over these spans R, y and
// ln h come out within about 2.5E-5 of the height equation's solution (the
// reference, with metre steps of classical Runge-Kutta, agrees with
// quarter-metre steps to 1E-13).
// 1.0E-4 keeps that margin and still catches a wrong band by four orders of
// magnitude: the variables then differ in their meaning, not in digits.
constexpr double kTol = 1.0E-4;

double relDiff(const cplx& got, const cplx& want) {
  return std::abs(got - want) / std::max(std::abs(want), 1.0E-3);
}

struct BandCase {
  double ZFROM, ZTO, HC;
  const char* source;
};

// Heights relative to ZT = 1.1 km and HC (twice the changeover height).
const BandCase kBands[] = {
    {0.0, 600.0, 8000.0, "below the turning point: R and ln h"},
    {0.0, 3000.0, 8000.0, "through the turning point, change of variable, then y"},
    {0.0, 12000.0, 8000.0, "through the turning point and past HC: y at HC, WKB above"},
    {300.0, 900.0, 8000.0, "below the turning point from an elevated start"},
    {2000.0, 5000.0, 8000.0, "above the turning point, below HC: y"},
    {2000.0, 12000.0, 8000.0, "above the turning point, across HC"},
    {2000.0, 8000.0, 8000.0, "ending at HC: y there, no WKB step"},
    {8000.0, 12000.0, 8000.0, "starting at HC: WKB alone, y stays"},
    {9000.0, 15000.0, 8000.0, "above HC: WKB alone, y stays"},
    {0.0, 600.0, 300.0, "HC below ZT is never reached below the turning point"},
};

TEST(HGSTEP, EachBandAgainstTheHeightEquation) {
  for (const auto& c : kBands) {
    SCOPED_TRACE(c.source);
    const double ZT = setUpMode(kTrapped, c.HC);
    ASSERT_NEAR(ZT, 1100.0, 100.0);
    const Gain start = c.ZFROM == 0.0 ? groundState() : exactGain(groundState(), 0.0, c.ZFROM);
    startAt(start, c.ZFROM, ZT);
    const cplx startY1 = HGCOM.HGY(1);
    HGSTEP(RUNCOM.M, c.ZFROM, c.ZTO);

    cplx wantY1, wantLnh;
    if (c.ZTO < ZT) {
      const Gain g = exactGain(start, c.ZFROM, c.ZTO);
      wantY1 = yToReflection(g.y, c.ZTO);
      wantLnh = g.lnh;
    } else if (c.HC <= c.ZFROM) {
      wantY1 = startY1;
      wantLnh = wkbGain(start.lnh, c.ZFROM, c.ZTO);
    } else if (c.HC <= c.ZTO) {
      const Gain g = exactGain(start, c.ZFROM, c.HC);
      wantY1 = g.y;
      wantLnh = wkbGain(g.lnh, c.HC, c.ZTO);
    } else {
      const Gain g = exactGain(start, c.ZFROM, c.ZTO);
      wantY1 = g.y;
      wantLnh = g.lnh;
    }
    EXPECT_LT(relDiff(HGCOM.HGY(1), wantY1), kTol) << HGCOM.HGY(1) << " want " << wantY1;
    EXPECT_LT(relDiff(HGCOM.HGY(2), wantLnh), kTol) << HGCOM.HGY(2) << " want " << wantLnh;
  }
}

// A mode whose turning point lies below the ground never uses the
// reflection form: from the ground up HGY(1) is already y.
TEST(HGSTEP, TurningPointBelowGroundStartsWithY) {
  const double ZT = setUpMode(kLeaky, 8000.0);
  ASSERT_LT(ZT, 0.0);
  const Gain start = groundState();
  HGCOM.HGY(1) = start.y;
  HGCOM.HGY(2) = start.lnh;
  HGSTEP(RUNCOM.M, 0.0, 3000.0);
  const Gain want = exactGain(start, 0.0, 3000.0);
  EXPECT_LT(relDiff(HGCOM.HGY(1), want.y), kTol);
  EXPECT_LT(relDiff(HGCOM.HGY(2), want.lnh), kTol);
}

// A terminal exactly at the turning point: the step that ends there makes
// the change of variable, so the next step, which starts there and reads
// HGY(1) as y, continues the same function. Two steps through ZT then agree
// with one step to the integrator's accuracy. Without the change the second
// step would take R (of modulus near 1) for y (of modulus near AK sqrt(q)).
TEST(HGSTEP, EndingExactlyAtTheTurningPointLeavesY) {
  const double ZT = setUpMode(kTrapped, 8000.0);
  const Gain start = groundState();
  startAt(start, 0.0, ZT);
  HGSTEP(RUNCOM.M, 0.0, ZT);
  const Gain atTurn = exactGain(start, 0.0, ZT);
  EXPECT_LT(relDiff(HGCOM.HGY(1), atTurn.y), kTol) << HGCOM.HGY(1) << " want " << atTurn.y;
  EXPECT_LT(relDiff(HGCOM.HGY(2), atTurn.lnh), kTol);
  HGSTEP(RUNCOM.M, ZT, 3000.0);
  const F1<cplx, 2> twoSteps = HGCOM.HGY;

  startAt(start, 0.0, ZT);
  HGSTEP(RUNCOM.M, 0.0, 3000.0);
  EXPECT_LT(relDiff(twoSteps(1), HGCOM.HGY(1)), kTol);
  EXPECT_LT(relDiff(twoSteps(2), HGCOM.HGY(2)), kTol);
}

// A mode at its eigenvalue, from the reference solution: carried up from
// the ground by HGSTEP through the reflection band, the change of variable
// and the Riccati band, ln h agrees with the reference's outgoing solution
// (up to a multiple of 2 pi i, which exp does not see). The reference
// carries its solution from the turning point, which is stable toward the
// ground and over the short way above the turning point used here; far
// above, where the outgoing solution decays upward, it would not be.
TEST(HGSTEP, ModeFromTheGroundAgreesWithTheReferenceSolution) {
  const cplx PSI0 = test::setUpRun(test::RunParameters{});
  for (int4 M : {1, 5, 9}) {
    SCOPED_TRACE(M);
    RUNCOM.M = M;
    const test::ReferenceMode mode = test::referenceMode(M, PSI0);
    MODES.P0(M) = mode.P0;
    TURNPT.H1(M) = mode.H1;
    HCHAR.HCH(M) = 1.0E9;
    const double ZT = mode.H1.real();
    const std::vector<double> heights = {0.3 * ZT, 0.8 * ZT, ZT + 300.0};
    const std::vector<cplx> want = test::lnHeightGain(test::HeightEquation{}, mode.P0, heights);
    HGCOM.HGY(1) = 1.0 - (2.0 * PSI0) / (principalSqrt(MODES.P0(M)) + PSI0);
    HGCOM.HGY(2) = cplx(0.0, 0.0);
    double from = 0.0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
      SCOPED_TRACE(heights[i]);
      HGSTEP(RUNCOM.M, from, heights[i]);
      from = heights[i];
      EXPECT_LT(std::abs(std::exp(HGCOM.HGY(2) - want[i]) - 1.0), kTol)
          << HGCOM.HGY(2) << " want " << want[i];
    }
  }
}

// Horizontal polarisation over a ground that all but forces h to zero:
// h'(0) = i AK PSI0 with |PSI0| near 95 at 10 MHz over sea and 42000 at
// 1 MHz over 1E5 S/m, so that h passes zero 5 cm and 1 mm from the ground in
// the complex height plane. Against ln h of the height equation solved by
// mpmath's Taylor-series integrator in 30 digits (h(0) = 1, h'(0) = i AK
// PSI0, straight up the real axis, where neither solution grows against the
// other below the turning point), at eigenvalues of the size the runs have
// and without the atmosphere (tests/reference/height_gains_mpmath.py
// computes them). Stepping over the near zero at the integrator's smallest
// step, ln h came out 0.01-0.03 low and 0.01-0.44 rad out.
TEST(HGSTEP, NearZeroOfTheHeightGainAtTheGround) {
  struct NearZeroCase {
    double FREQ, SIGMA;
    int4 M;
    cplx P0;
    double z;    // the terminal on the flattened earth, m
    cplx want;   // ln h there (mpmath)
  };
  const NearZeroCase cases[] = {
      {10.0, 5.0, 1, {-0.00015311419966979173, 0.00026525243020959836}, 1999.6860657260045,
       {11.666529894502, 1.573904168849}},
      {10.0, 5.0, 4, {-0.00044438918341478434, 0.00077007607813859452}, 1999.6860657260045,
       {16.387579290731, 0.168042029433}},
      {10.0, 5.0, 9, {-0.00078143025330035059, 0.001354611239239025}, 1999.6860657260045,
       {20.044934157149, -1.534146456581}},
      {1.0, 1.0E5, 1, {-0.00071053314494123334, 0.001231610716354613}, 49.999803751024125,
       {10.701784222261, 0.785157167290}},
  };
  for (const NearZeroCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FREQ << " MHz, " << c.SIGMA << " S/m, mode " << c.M);
    test::RunParameters run;
    run.FREQ = c.FREQ;
    run.SIGMA = c.SIGMA;
    run.IPOLRN = 2;
    run.ANS = 0.0;
    const cplx PSI0 = test::setUpRun(run);
    RUNCOM.M = c.M;
    MODES.P0(c.M) = c.P0;
    TPOINT(ATMCOM.DEL, ATMCOM.SC, RUNCOM.M, MODES.P0, TURNPT.H1);
    HCHAR.HCH(c.M) = 1.0E9;
    HGCOM.HGY(1) = 1.0 - (2.0 * PSI0) / (principalSqrt(c.P0) + PSI0);
    HGCOM.HGY(2) = cplx(0.0, 0.0);
    HGSTEP(RUNCOM.M, 0.0, c.z);
    EXPECT_LT(std::abs(std::exp(HGCOM.HGY(2) - c.want) - 1.0), kTol) << HGCOM.HGY(2);
  }
}

// High above the turning point, 1000 m at 300 MHz (the turning points of
// the first modes lie below 100 m, their changeover heights at 400-500 m)
// against the same mpmath solution (height_gains_mpmath.py): the Riccati
// form to twice the changeover height and the second-order phase-integral
// form above carry ln h within 2E-5. The first-order form from the
// changeover height left it 1.2E-3 to 3.7E-3 out.
TEST(HGSTEP, FarAboveTheTurningPoint) {
  struct HighCase {
    int4 M;
    cplx P0;
    cplx want;  // ln h at 999.92150821516759 m on the flattened earth (mpmath)
  };
  const HighCase cases[] = {
      {1, {-1.6405066281893615e-05, 2.6781474390181621e-05}, {10.298675529902, 1.748687830457}},
      {5, {-5.4432921938296088e-05, 9.2646652770167096e-05}, {30.782596028879, -2.038066589243}},
  };
  for (const HighCase& c : cases) {
    SCOPED_TRACE(c.M);
    test::RunParameters run;
    run.FREQ = 300.0;
    run.ANS = 0.0;
    const cplx PSI0 = test::setUpRun(run);
    RUNCOM.M = c.M;
    MODES.P0(c.M) = c.P0;
    HR(RUNCOM.M, PSI0, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV);  // H1 and HCH of the mode
    ASSERT_LT(std::abs(MODES.P0(c.M) / c.P0 - 1.0), 1.0E-6);
    MODES.P0(c.M) = c.P0;
    HGCOM.HGY(1) = 1.0 - (2.0 * PSI0) / (principalSqrt(c.P0) + PSI0);
    HGCOM.HGY(2) = cplx(0.0, 0.0);
    HGSTEP(RUNCOM.M, 0.0, 999.92150821516759);
    EXPECT_LT(std::abs(std::exp(HGCOM.HGY(2) - c.want) - 1.0), kTol) << HGCOM.HGY(2);
  }
}

}  // namespace
}  // namespace terfld
