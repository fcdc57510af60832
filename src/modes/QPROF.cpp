#include "common/areas.h"
#include "modes/modes.h"

namespace terfld {

namespace {

std::uint64_t profileEvaluations = 0;  // QPROF calls since program start

// exp(x) - 1 and exp(x) of a complex x. Near zero the difference is taken
// from the power series, so that the small heights and refractivities of the
// profile keep their relative accuracy; far down the real axis the
// exponential is taken as exactly zero.
void expMinusOne(const cplx& x, cplx& X, cplx& E) {
  const double r = CABSQ(x);
  if (r > 0.25) {
    if (x.real() > -50.0) {
      E = std::exp(x);
      X = E - 1.0;
    } else {
      E = cplx(0.0, 0.0);
      X = cplx(-1.0, 0.0);
    }
    return;
  }
  cplx S(1.0, 0.0);
  if (r > 1.0E-4) S = 1.0 + (x / 5.0) * (1.0 + (x / 6.0) * (1.0 + (x / 7.0) * (1.0 + x / 8.0)));
  X = x * (1.0 + (x / 2.0) * (1.0 + (x / 3.0) * (1.0 + (x / 4.0) * S)));
  E = X + 1.0;
}

}  // namespace

// QPROF: the profile term q(Z) = n^2(Z) exp(2Z/a) - (1 + DEL) + P0(M) of
// mode RUNCOM.M at the complex height Z (m), with 1/a = 1.57E-7 per metre and
// n^2 - 1 = DEL exp(-2 SC (exp(Z/a) - 1)), and its height derivatives up to
// the N-th (N = 0..3; any other N gives all four), left in QDERIV. Members
// above N keep what an earlier call left. q(0) = P0(M) exactly: the terms are
// grouped so that the large parts cancel without loss near the ground.
void QPROF(const int4& N, const cplx& Z) {
  ++profileEvaluations;
  const double DEL = ATMCOM.DEL;
  const double SC = ATMCOM.SC;
  cplx X1, E1, X2, E2;
  expMinusOne(Z * 1.57E-7, X1, E1);
  expMinusOne(-2.0 * SC * X1, X2, E2);
  const cplx DE = DEL * E2;
  QDERIV.Q = X1 * (X1 + 2.0) * (1.0 + DE) + (DEL * X2 + MODES.P0(RUNCOM.M));
  if (N == 0) return;

  const cplx s = SC * E1;
  const cplx e2 = E1 * E1;
  QDERIV.Q1 = (1.0 + DE * (1.0 - s)) * (e2 * 3.14E-7);
  if (N == 1) return;
  QDERIV.Q2 = (1.0 + DE * (1.0 - (2.5 - s) * s)) * (e2 * 9.8596E-14);
  if (N == 2) return;
  QDERIV.Q3 = (1.0 + DE * (1.0 - (4.75 - (4.5 - s) * s) * s)) * (e2 * 3.095914E-20);
  if (N == 3) return;
  QDERIV.Q4 = (1.0 + DE * (1.0 - (8.125 - (13.75 - (7.0 - s) * s) * s) * s)) * (e2 * 9.721171E-27);
}

std::uint64_t qprofCalls() { return profileEvaluations; }

// CABSQ: squared modulus re(Z)^2 + im(Z)^2, the measure of every convergence
// test of the program (all tolerances bound squared moduli).
double CABSQ(const cplx& Z) { return Z.real() * Z.real() + Z.imag() * Z.imag(); }

}  // namespace terfld
