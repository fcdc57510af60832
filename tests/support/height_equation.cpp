#include "support/height_equation.h"

#include <cmath>
#include <numbers>

#include "common/areas.h"
#include "modes/modes.h"

namespace terfld::test {

cplx profileRoot(const cplx& guess) {
  cplx z = guess;
  for (int iter = 0; iter < 60; ++iter) {
    QPROF(1, z);
    const cplx step = QDERIV.Q / QDERIV.Q1;
    z -= step;
    if (std::abs(step) <= 1e-13 * std::abs(z)) break;
  }
  return z;
}

namespace {

constexpr double kStartScales = 10.0;  // start of the outgoing solution, in Airy lengths from H1

// q and q' of the equation, with P0 already in MODES.
struct Profile {
  double blend;
  cplx P0;
  cplx slope0;  // q'(0)

  Profile(double b, const cplx& p0) : blend(b), P0(p0) {
    MODES.P0(RUNCOM.M) = P0;
    QPROF(1, cplx(0.0, 0.0));
    slope0 = QDERIV.Q1;
  }
  void at(const cplx& z, cplx& q, cplx& dq) const {
    QPROF(1, z);
    q = P0 + (1.0 - blend) * slope0 * z + blend * (QDERIV.Q - P0);
    dq = (1.0 - blend) * slope0 + blend * QDERIV.Q1;
  }
  double airyLength() const { return std::cbrt(1.0 / (RUNCOM.AK2 * std::abs(slope0))); }
  cplx root(const cplx& guess) const {
    cplx z = guess;
    for (int iter = 0; iter < 60; ++iter) {
      cplx q, dq;
      at(z, q, dq);
      const cplx step = q / dq;
      z -= step;
      if (std::abs(step) <= 1e-13 * std::abs(z)) break;
    }
    return z;
  }
};

// u, u' and their P0 derivatives v, v', with ln u accumulated separately
// so that the large growth along the ray is kept out of the state.
struct State {
  cplx u, du, v, dv;
};

State slope(const Profile& p, const cplx& z, const State& s) {
  cplx q, dq;
  p.at(z, q, dq);
  const double k2 = RUNCOM.AK2;
  return {s.du, -k2 * q * s.u, s.dv, -k2 * (q * s.v + s.u)};
}

State axpy(const State& s, const cplx& h, const State& k) {
  return {s.u + h * k.u, s.du + h * k.du, s.v + h * k.v, s.dv + h * k.dv};
}

// Fixed RK4 steps from za to zb; lnScale gathers the logarithm of the
// factors taken out to keep |u| near 1.
State carry(const Profile& p, State s, const cplx& za, const cplx& zb, double maxStep,
            cplx& lnScale) {
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(zb - za) / maxStep)));
  const cplx h = (zb - za) / static_cast<double>(n);
  for (int i = 0; i < n; ++i) {
    const cplx z = za + static_cast<double>(i) * h;
    const State k1 = slope(p, z, s);
    const State k2 = slope(p, z + 0.5 * h, axpy(s, 0.5 * h, k1));
    const State k3 = slope(p, z + 0.5 * h, axpy(s, 0.5 * h, k2));
    const State k4 = slope(p, z + h, axpy(s, h, k3));
    const cplx h6 = h / 6.0;
    s = {s.u + h6 * (k1.u + 2.0 * k2.u + 2.0 * k3.u + k4.u),
         s.du + h6 * (k1.du + 2.0 * k2.du + 2.0 * k3.du + k4.du),
         s.v + h6 * (k1.v + 2.0 * k2.v + 2.0 * k3.v + k4.v),
         s.dv + h6 * (k1.dv + 2.0 * k2.dv + 2.0 * k3.dv + k4.dv)};
    const cplx factor = s.u;
    lnScale += std::log(factor);
    s = {s.u / factor, s.du / factor, s.v / factor, s.dv / factor};
  }
  return s;
}

// The outgoing solution at the turning point: WKB values far out on the
// ray, with u = 1 there whatever P0, so v = 0 and v' = dy/dP0 of the WKB
// form; then carried to H1.
struct AtTurningPoint {
  cplx H1;
  State s;
  cplx lnScale;
};
AtTurningPoint fromFarOut(const HeightEquation& eq, const Profile& p) {
  const double L = p.airyLength();
  const cplx H1 = p.root(-p.P0 / p.slope0);
  const cplx start = H1 + kStartScales * L * std::polar(1.0, -std::numbers::pi / 3);
  cplx q, dq;
  p.at(start, q, dq);
  const cplx sq = std::sqrt(q);
  const cplx iak(0.0, RUNCOM.AK);
  const cplx y = -iak * sq - dq / (4.0 * q);
  const cplx dy = -iak / (2.0 * sq) + dq / (4.0 * q * q);
  AtTurningPoint out{H1, {1.0, y, 0.0, dy}, 0.0};
  out.s = carry(p, out.s, start, H1, L / eq.stepsPerScale, out.lnScale);
  return out;
}

}  // namespace

OutgoingValues outgoingAt(const HeightEquation& eq, const cplx& P0, const cplx& z) {
  const Profile p(eq.blend, P0);
  AtTurningPoint t = fromFarOut(eq, p);
  const State g = carry(p, t.s, t.H1, z, p.airyLength() / eq.stepsPerScale, t.lnScale);
  return {t.H1, g.du / g.u, (g.dv * g.u - g.du * g.v) / (g.u * g.u)};
}

ModeRay modeRay(const int4& M, const cplx& P0) {
  RUNCOM.M = M;
  const Profile p(1.0, P0);
  return {p.root(-P0 / p.slope0), p.airyLength() * std::polar(1.0, -std::numbers::pi / 3)};
}

CarriedValues carrySolution(const HeightEquation& eq, const cplx& P0, const cplx& za, const cplx& zb,
                            const cplx& ya, const cplx& dya) {
  const Profile p(eq.blend, P0);
  cplx lnU(0.0, 0.0);
  const State s = carry(p, {1.0, ya, 0.0, dya}, za, zb, p.airyLength() / eq.stepsPerScale, lnU);
  return {s.du / s.u, (s.dv * s.u - s.du * s.v) / (s.u * s.u), lnU + std::log(s.u)};
}

cplx solveMode(const HeightEquation& eq, const cplx& PSI0, const cplx& guess) {
  const cplx target = cplx(0.0, RUNCOM.AK) * PSI0;
  // A ground admittance large beside that of the mode (i AK sqrt(P0)) puts
  // u(0) near zero and a pole of u'/u next to the root: then u/u' is matched.
  const bool nearlyDirichlet = std::abs(PSI0) > std::abs(std::sqrt(guess));
  const auto mismatch = [&](const cplx& P0) {
    const cplx y = outgoingAt(eq, P0).y;
    return nearlyDirichlet ? 1.0 / y - 1.0 / target : y - target;
  };
  cplx a = guess, b = guess * (1.0 + 1e-6);
  cplx fa = mismatch(a), fb = mismatch(b);
  for (int iter = 0; iter < 60; ++iter) {
    const cplx c = b - fb * (b - a) / (fb - fa);
    a = b;
    fa = fb;
    b = c;
    if (std::abs(b - a) <= 1e-14 * std::abs(b)) break;
    fb = mismatch(b);
  }
  return b;
}

namespace {

// Zeros of Ai' and Ai (from the Maclaurin series in 80-digit arithmetic).
constexpr double kAiPrimeZeros[9] = {-1.018792971647471, -3.248197582179837, -4.820099211178736,
                                     -6.163307355639486, -7.372177255047770, -8.488486734019721,
                                     -9.535449052433547, -10.52766039695741, -11.47505663348024};
constexpr double kAiZeros[9] = {-2.338107410459767, -4.087949444130970, -5.520559828095551,
                                -6.786708090071759, -7.944133587120853, -9.022650853340981,
                                -10.04017434155809, -11.00852430373326, -11.93601556323626};

// Airy's equation for q = P0 + c z: t = CZ^2 q with CZ = (AK/c)^(1/3) e^(i pi/6),
// and u'(0) = i AK PSI0 u(0) becomes Ai'(t0) = XI Ai(t0), XI = CZ PSI0.
// Near a zero of Ai' (small XI) or of Ai (large XI) one Newton step of that
// condition gives the root to second order.
cplx airyGuess(const int4& M, const cplx& PSI0, const cplx& slope0) {
  const cplx CZ = std::pow(RUNCOM.AK / slope0, 1.0 / 3.0) * std::polar(1.0, std::numbers::pi / 6);
  const cplx XI = CZ * PSI0;
  const cplx t0 = std::abs(XI) < 1.0 ? kAiPrimeZeros[M - 1] + XI / kAiPrimeZeros[M - 1]
                                     : kAiZeros[M - 1] + 1.0 / XI;
  return t0 / (CZ * CZ);
}

}  // namespace

ReferenceMode referenceMode(const int4& M, const cplx& PSI0) {
  RUNCOM.M = M;
  MODES.P0(M) = cplx(0.0, 0.0);
  QPROF(1, cplx(0.0, 0.0));
  const cplx slope0 = QDERIV.Q1;
  HeightEquation eq;
  eq.blend = 0.0;
  cplx previous = solveMode(eq, PSI0, airyGuess(M, PSI0, slope0));
  cplx P0 = previous;
  constexpr int kBlends = 8;
  for (int b = 1; b <= kBlends; ++b) {
    eq.blend = static_cast<double>(b) / kBlends;
    const cplx guess = b == 1 ? P0 : P0 + (P0 - previous);  // linear extrapolation
    previous = P0;
    P0 = solveMode(eq, PSI0, guess);
  }
  HeightEquation fine = eq;
  fine.stepsPerScale = 2 * eq.stepsPerScale;
  const cplx P0fine = solveMode(fine, PSI0, P0);
  const OutgoingValues g = outgoingAt(fine, P0fine);
  return {P0fine, g.dydP0, g.H1, std::abs(P0fine - P0) / std::abs(P0fine)};
}

std::vector<cplx> lnHeightGain(const HeightEquation& eq, const cplx& P0,
                               const std::vector<double>& heights) {
  const Profile p(eq.blend, P0);
  const AtTurningPoint t = fromFarOut(eq, p);
  const double step = p.airyLength() / eq.stepsPerScale;
  cplx lnGround = t.lnScale;
  const State g = carry(p, t.s, t.H1, 0.0, step, lnGround);
  lnGround += std::log(g.u);
  std::vector<cplx> out;
  for (double z : heights) {
    cplx lnZ = t.lnScale;
    const State s = carry(p, t.s, t.H1, z, step, lnZ);
    out.push_back(lnZ + std::log(s.u) - lnGround);
  }
  return out;
}

}  // namespace terfld::test
