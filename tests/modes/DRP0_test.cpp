#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/areas.h"
#include "modes/modes.h"
#include "support/height_equation.h"
#include "support/quadrature.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

double relDiff(const cplx& got, const cplx& want) { return std::abs(got - want) / std::abs(want); }

// The reflection coefficient of u'/u = y at height z: y = i AK s (1 - rho)/(1 + rho),
// s = sqrt(q); and its P0 derivative from that of y (ds/dP0 = 1/(2s)).
struct Reflection {
  cplx rho, drho;
};
Reflection reflectionOf(const cplx& z, const cplx& y, const cplx& dy) {
  QPROF(0, z);
  const cplx A = cplx(0.0, RUNCOM.AK) * std::sqrt(QDERIV.Q);
  const cplx dA = A / (2.0 * QDERIV.Q);
  return {(A - y) / (A + y), 2.0 * (dA * y - A * dy) / ((A + y) * (A + y))};
}

// Below the turning point of a mode-like eigenvalue of the default deck,
// from half an Airy length past it down to the ground, where q does not
// vanish and sqrt(q) keeps its branch; there u'/u and its P0 derivative
// of the outgoing solution, from the independent integration.
struct Segment {
  cplx from, y, dy;
};
Segment belowTurningPoint(const cplx& P0) {
  test::setUpRun(test::defaultDeck());
  const test::ModeRay ray = test::modeRay(4, P0);
  const cplx from = ray.H1 - 0.5 * ray.HL;
  const test::OutgoingValues in = test::outgoingAt({}, P0, from);
  return {from, in.y, in.dydP0};
}

// rho turns by 2 AK int sqrt(q) dz, about (4/3)|Z0|^(3/2) with Z0 the Airy
// root of the mode: 1.4, 20 and 52 radians for the first, fourth and ninth.
// At TOL 1.0E-15 the integrator keeps the floor of its weights, 3e-8 of the
// change per step, so 3e-8 per radian.
struct ReflectionCase {
  cplx P0;
  double within;
  const char* source;
};
const ReflectionCase kModes[] = {
    {{-3.15E-4, 4.39E-4}, 2e-7, "near the first mode at 1 MHz"},
    {{-1.48E-3, 3.0E-3}, 1.5e-6, "near the fourth mode"},
    {{-2.9E-3, 5.9E-3}, 3e-6, "near the ninth mode"},
};

// rho and its P0 derivative (DRP0), and rho with ln u (DRLN), integrated
// down to the ground, against the independent integration of u, u' and
// their P0 derivatives turned into rho.
TEST(DRP0, ReflectionCoefficientAndItsEigenvalueDerivativeDownToTheGround) {
  for (const auto& c : kModes) {
    SCOPED_TRACE(c.source);
    const cplx& P0 = c.P0;
    const Segment s = belowTurningPoint(P0);
    const Reflection start = reflectionOf(s.from, s.y, s.dy);
    F1<cplx, 4> Y0, YF;
    Y0(1) = start.rho;
    Y0(2) = start.drho;
    int4 MSTEP = 0;
    RUNKT2(DRP0, Y0, YF, s.from, cplx(0.0, 0.0), 1.0E-15, 0.25 / 4, 2, MSTEP);
    const test::CarriedValues ref = test::carrySolution({}, P0, s.from, cplx(0.0, 0.0), s.y, s.dy);
    const Reflection ground = reflectionOf(cplx(0.0, 0.0), ref.y, ref.dydP0);
    EXPECT_LT(relDiff(YF(1), ground.rho), c.within);
    EXPECT_LT(relDiff(YF(2), ground.drho), c.within);
  }
}

// ln u integrates u'/u, which has a pole at each zero of u: only the first
// mode's solution has none near the path, and there ln u is checked; near
// a zero within the smallest step the integrated log is only approximate.
TEST(DRLN, ReflectionCoefficientAndLogarithmOfTheSolution) {
  for (const auto& c : kModes) {
    SCOPED_TRACE(c.source);
    const cplx& P0 = c.P0;
    const Segment s = belowTurningPoint(P0);
    F1<cplx, 4> Y0, YF;
    Y0(1) = reflectionOf(s.from, s.y, 0.0).rho;
    Y0(2) = cplx(0.0, 0.0);
    int4 MSTEP = 0;
    RUNKT2(DRLN, Y0, YF, s.from, cplx(0.0, 0.0), 1.0E-15, 0.01, 2, MSTEP);
    const test::CarriedValues ref = test::carrySolution({}, P0, s.from, cplx(0.0, 0.0), s.y, 0.0);
    EXPECT_LT(relDiff(YF(1), reflectionOf(cplx(0.0, 0.0), ref.y, 0.0).rho), c.within);
    if (&c == &kModes[0]) {
      EXPECT_LT(std::abs(YF(2) - ref.lnU), 1e-7 * std::abs(ref.lnU));
    }
  }
}

// Far above the turning point the height gain takes the phase-integral form
// q^(-1/4) exp(-i AK int sqrt(q) dz) with its second-order term; DWKB
// integrates its logarithm, which is -ln(q(B)/q(A))/4 - i AK int_A^B sqrt(q)
// dz + int_A^B (5 q'^2/(16 q^2) - q''/(4 q))/(2 i AK sqrt(q)) dz exactly
// (24-point Gauss, 8 panels, for the integrals; q' and q'' from QPROF).
// Real heights well above the first mode's turning point, as the height
// gains use them; the integrator at TOL 1.0E-10 keeps some 0.0 of the phase.
TEST(DWKB, LogarithmOfThePhaseIntegralForm) {
  test::setUpRun(test::defaultDeck());
  RUNCOM.M = 1;
  MODES.P0(1) = cplx(-3.15E-4, 4.39E-4);
  const cplx A(20000.0, 0.0), B(45000.0, 0.0);
  F1<cplx, 4> Y0, YF;
  Y0(1) = cplx(0.0, 0.0);
  int4 MSTEP = 0;
  RUNKT2(DWKB, Y0, YF, A, B, 1.0E-10, 0.125, 1, MSTEP);
  const cplx integral = test::integrate01(
                            [&](double t) {
                              QPROF(0, A + t * (B - A));
                              return std::sqrt(QDERIV.Q);
                            },
                            24, 8) *
                        (B - A);
  const cplx secondOrder = test::integrate01(
                               [&](double t) {
                                 QPROF(2, A + t * (B - A));
                                 const cplx q = QDERIV.Q, q1 = QDERIV.Q1, q2 = QDERIV.Q2;
                                 return (5.0 * q1 * q1 / (16.0 * q * q) - q2 / (4.0 * q)) /
                                        (2.0 * RUNCOM.IAK * std::sqrt(q));
                               },
                               24, 8) *
                           (B - A);
  QPROF(0, A);
  const cplx qA = QDERIV.Q;
  QPROF(0, B);
  const cplx want = -std::log(QDERIV.Q / qA) / 4.0 - RUNCOM.IAK * integral + secondOrder;
  EXPECT_LT(std::abs(YF(1) - want), 5e-6 * std::abs(want));
}

}  // namespace
}  // namespace terfld
