// Mode solver: profile term, integrator and its equation routines, turning
// point, phase integral, starting values and eigenvalue refinement.
#pragma once

#include "common/types.h"

namespace terfld {

// QPROF: profile term q of mode RUNCOM.M and its first N height derivatives
// at the complex height Z (m), left in QDERIV.
void QPROF(const int4& N, const cplx& Z);
// QPROF for the steps of an integration, whose heights do not come again in
// the same state: evaluated without looking in the table of recent
// evaluations or writing to it (the lookup would cost more than the few
// evaluations it finds), with the same bits in QDERIV.
void QPROFAfresh(const int4& N, const cplx& Z);

// Number of QPROF calls since program start, for measurements.
std::uint64_t qprofCalls();
// Of those calls, the ones that evaluated the profile afresh; the others
// found the same height in the same state among the recent evaluations.
std::uint64_t qprofEvaluations();
// Empties the table of recent evaluations, as at program start, so that a
// measurement repeated within one process costs what a fresh program pays.
void forgetRecentEvaluations();

// CABSQ: squared modulus re(Z)^2 + im(Z)^2, the measure of every convergence
// test of the program (all tolerances bound squared moduli). Inline: the
// tests of the series call it for every term.
inline double CABSQ(const cplx& Z) { return Z.real() * Z.real() + Z.imag() * Z.imag(); }

// The convergence tests compare the squared modulus of a quotient with a
// limit and use it for nothing else. The quotient's squared modulus is also
// CABSQ(num) / CABSQ(den) of the two complex values below; g++'s complex
// division is good to a few units of the last place in modulus, so the two
// values part by a relative 1e-15 or so, and for 1 - A/B or 1 + A/B near a
// limit L by about 1e-15 / sqrt(L) more (the quotient's error on a
// difference of size sqrt(L)): below 1e-9 for every limit of the program
// (1.0E-11 and up). Outside a band of 1e-6 about the limit both give the same
// answer, -1 (below) or +1 (above); inside it, and where a square could leave
// the range of doubles or is not a number, 0: the quotient is formed and
// decides, as it always did (a quotient that is not a number is neither
// below nor at or above the limit).
inline int squaredQuotientSide(const cplx& num, const cplx& den, const double& limit) {
  const double n = CABSQ(num);
  const double d = CABSQ(den);
  if (!(n > 1.0E-280 && n < 1.0E280 && d > 1.0E-280 && d < 1.0E280)) return 0;
  const double scaled = limit * d;  // n / d against limit, as n against limit d
  if (n < scaled * (1.0 - 1.0E-6)) return -1;
  if (n > scaled * (1.0 + 1.0E-6)) return 1;
  return 0;
}

// CABSQ(A / B) < limit.
inline bool quotientBelow(const cplx& A, const cplx& B, const double& limit) {
  const int side = squaredQuotientSide(A, B, limit);
  return side != 0 ? side < 0 : CABSQ(A / B) < limit;
}

// CABSQ(A / B) >= limit.
inline bool quotientAtLeast(const cplx& A, const cplx& B, const double& limit) {
  const int side = squaredQuotientSide(A, B, limit);
  return side != 0 ? side > 0 : CABSQ(A / B) >= limit;
}

// CABSQ(1 - A / B) < limit: the relative change from B to A.
inline bool changeBelow(const cplx& A, const cplx& B, const double& limit) {
  const int side = squaredQuotientSide(B - A, B, limit);
  return side != 0 ? side < 0 : CABSQ(1.0 - A / B) < limit;
}

// An equation routine of the integrator: derivative of component I at X.
using DerivFn = cplx (*)(const int4& I, const cplx& X, const F1<cplx, 4>& Y);

void RUNKT2(DerivFn FCN, const F1<cplx, 4>& Y0, F1<cplx, 4>& YF, const cplx& XBEG,
            const cplx& XEND, const double& TOL, const double& FR0, const int4& NEQ,
            int4& MSTEP);

cplx DZXI(const int4& I, const cplx& X, const F1<cplx, 4>& Y);
cplx DZRXI(const int4& I, const cplx& X, const F1<cplx, 4>& Y);
cplx DYP0(const int4& I, const cplx& X, const F1<cplx, 4>& Y);
cplx DYLN(const int4& I, const cplx& X, const F1<cplx, 4>& Y);
cplx DRP0(const int4& I, const cplx& X, const F1<cplx, 4>& Y);
cplx DWKB(const int4& I, const cplx& X, const F1<cplx, 4>& Y);
cplx DRLN(const int4& I, const cplx& X, const F1<cplx, 4>& Y);

// TPOINT: turning point H1(M) of mode M for the eigenvalue P0(M).
void TPOINT(const double& DEL, const double& SC, const int4& M, const F1<cplx, MAXMOD>& P0,
            F1<cplx, MAXMOD>& H1);

// The 16-point Gauss-Jacobi rules of PINT on [0, 1]: nodes XA and weights
// WA for the weight (1 - t)^(1/2), XB and WB for (1 - t)^(-1/2).
extern const F1<double, 16> XA, WA, XB, WB;

// PINT: kind-K integral of the profile term from ZLOW(M) to Z.
cplx PINT(const int4& K, const cplx& Z, const int4& M, const F1<cplx, MAXMOD>& ZLOW);

// PSTART: starting P0(M), H1(M) and HCH(M) of mode M.
void PSTART(const int4& M, const cplx& PSI0, const double& DEL, const double& SC,
            const double& CURV, F1<cplx, MAXMOD>& H1);

// HR: refined eigenvalue P0(M) and FID(M) of mode M.
void HR(const int4& M, const cplx& PSI0, const double& DEL, const double& SC, const double& CURV);

}  // namespace terfld
