#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "common/areas.h"
#include "modes/modes.h"
#include "support/height_equation.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

double relDiff(const cplx& got, const cplx& want) { return std::abs(got - want) / std::abs(want); }

// A mode-like eigenvalue of the default deck and the path of the first
// integration of the refinement: from five Airy lengths out on the ray
// exp(-i pi/3) from the turning point, where the outgoing solution grows
// toward the ground, to half a length past the turning point.
struct Path {
  cplx P0, from, to;
};
Path rayPast(const cplx& P0) {
  test::setUpRun(test::defaultDeck());
  const test::ModeRay ray = test::modeRay(2, P0);
  return {P0, ray.H1 + 5.0 * ray.HL, ray.H1 - 0.5 * ray.HL};
}

struct RiccatiCase {
  cplx P0;
  const char* source;
};
const RiccatiCase kModes[] = {
    {{-3.15E-4, 4.39E-4}, "near the first mode at 1 MHz"},
    {{-2.9E-3, 5.9E-3}, "near the ninth mode at 1 MHz"},
};

// u'/u and its P0 derivative (DYP0), and u'/u with ln u (DYLN), against the
// independent integration of u, u' and their P0 derivatives (agreeing with
// itself to 1e-10 at half its step). The starting values are arbitrary: the
// equations hold for any solution. TOL 1.0E-15 leaves the floor of the
// single-precision weights, 3e-8 of the change of the values (here a few
// 1e-8), so the comparison checks the equations themselves.
const cplx kStartSlope(-1.0E-4, -4.0E-4);  // u'/u at the start of the path

F1<cplx, 4> integrateAlong(DerivFn FCN, const Path& p, const cplx& second, const double& FR0) {
  F1<cplx, 4> Y0, YF;
  Y0(1) = kStartSlope;
  Y0(2) = second;
  int4 MSTEP = 0;
  RUNKT2(FCN, Y0, YF, p.from, p.to, 1.0E-15, FR0, 2, MSTEP);
  return YF;
}

TEST(DYP0, RiccatiFormAndEigenvalueDerivativeAlongTheRay) {
  for (const auto& c : kModes) {
    SCOPED_TRACE(c.source);
    const Path p = rayPast(c.P0);
    const cplx dydP0(30.0, -20.0);
    const F1<cplx, 4> YF = integrateAlong(DYP0, p, dydP0, 0.1);
    const test::CarriedValues ref = test::carrySolution({}, c.P0, p.from, p.to, kStartSlope, dydP0);
    EXPECT_LT(relDiff(YF(1), ref.y), 2e-7);
    EXPECT_LT(relDiff(YF(2), ref.dydP0), 2e-7);
  }
}

TEST(DYLN, RiccatiFormAndLogarithmOfTheSolution) {
  for (const auto& c : kModes) {
    SCOPED_TRACE(c.source);
    const Path p = rayPast(c.P0);
    const cplx lnU(0.5, 0.25);  // at the start
    const F1<cplx, 4> YF = integrateAlong(DYLN, p, lnU, 0.001);
    const test::CarriedValues ref = test::carrySolution({}, c.P0, p.from, p.to, kStartSlope, 0.0);
    EXPECT_LT(relDiff(YF(1), ref.y), 2e-7);
    // ln u changes by about 15 along the path; the floor applies to that.
    EXPECT_LT(std::abs(YF(2) - (lnU + ref.lnU)), 1e-6 * std::abs(ref.lnU));
  }
}

// Up the real axis from the ground, as the height gains of a mode are
// carried: from the mode condition u'/u = i AK PSI0 at the ground, ln h
// against the reference's ln u(z) - ln u(0), which it continues along
// H1 -> z and so may differ by multiples of 2 pi i. TOL 1.0E-13 leaves the
// weights' floor, 3e-8 of the 60 radians turned by 40 km.
TEST(DYLN, HeightGainOfAModeUpTheRealAxis) {
  const cplx PSI0 = test::setUpRun(test::defaultDeck());
  const std::vector<double> heights = {500.0, 2000.0, 5000.0, 10000.0, 20000.0, 40000.0};
  for (int4 M : {1, 5}) {
    SCOPED_TRACE(M);
    const test::ReferenceMode mode = test::referenceMode(M, PSI0);
    const std::vector<cplx> want = test::lnHeightGain({}, mode.P0, heights);
    F1<cplx, 4> Y;
    Y(1) = cplx(0.0, RUNCOM.AK) * PSI0;
    Y(2) = cplx(0.0, 0.0);
    double from = 0.0;
    for (std::size_t n = 0; n < heights.size(); ++n) {
      F1<cplx, 4> YF;
      int4 MSTEP = 0;
      RUNKT2(DYLN, Y, YF, from, heights[n], 1.0E-13, 0.001, 2, MSTEP);
      Y = YF;
      from = heights[n];
      cplx d = Y(2) - want[n];
      d.imag(d.imag() - 2.0 * std::numbers::pi * std::round(d.imag() / (2.0 * std::numbers::pi)));
      EXPECT_LT(std::abs(d), 5e-6) << "z = " << heights[n];
    }
  }
}

}  // namespace
}  // namespace terfld
