// Mode solver: profile term, integrator and its equation routines, turning
// point, phase integral, starting values and eigenvalue refinement.
#pragma once

#include "common/types.h"

namespace terfld {

// QPROF: profile term q of mode RUNCOM.M and its first N height derivatives
// at the complex height Z (m), left in QDERIV.
void QPROF(const int4& N, const cplx& Z);

// Number of QPROF calls since program start, for measurements.
std::uint64_t qprofCalls();
// Of those calls, the ones that evaluated the profile afresh; the others
// found the same height in the same state among the recent evaluations.
std::uint64_t qprofEvaluations();
// Empties the table of recent evaluations, as at program start, so that a
// measurement repeated within one process costs what a fresh program pays.
void forgetRecentEvaluations();

// CABSQ: squared modulus, re*re + im*im.
double CABSQ(const cplx& Z);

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
void TPOINT(const double& DEL, const double& SC, const int4& M, const F1<cplx, 9>& P0,
            F1<cplx, 9>& H1);

// The 16-point Gauss-Jacobi rules of PINT on [0, 1]: nodes XA and weights
// WA for the weight (1 - t)^(1/2), XB and WB for (1 - t)^(-1/2).
extern const F1<double, 16> XA, WA, XB, WB;

// PINT: kind-K integral of the profile term from ZLOW(M) to Z.
cplx PINT(const int4& K, const cplx& Z, const int4& M, const F1<cplx, 9>& ZLOW);

// PSTART: starting P0(M), H1(M) and HCH(M) of mode M.
void PSTART(const int4& M, const cplx& PSI0, const double& DEL, const double& SC,
            const double& CURV, F1<cplx, 9>& H1);

// HR: refined eigenvalue P0(M) and FID(M) of mode M.
void HR(const int4& M, const cplx& PSI0, const double& DEL, const double& SC, const double& CURV);

}  // namespace terfld
