// Flat-earth near zone: W function, J integrals, Y coefficients, FLATX3.
#pragma once

#include <vector>

#include "common/types.h"
#include "listing/results.h"

namespace terfld {

// The 16-point Gauss-Legendre rule on [-1, 1] at full precision, shared by
// the Y coefficients and the ray integrals: X(2k-1) = -x_k, X(2k) = +x_k,
// both with the weight W of x_k.
struct GaussLegendre16 {
  F1<double, 16> X, W;
};
extern const GaussLegendre16 GAUSS16;

// W: the complex error function w(z) = exp(-z^2) erfc(-iz).
cplx W(const cplx& Z);

void JCALC(const int4& N, const cplx& TAU, F1<cplx, 17>& J);

void JRPCAL(const cplx& X, const cplx& Y, F2<cplx, 4, 7>& JRP);

void YCALC(const cplx& HLO, const cplx& HHI, F1<cplx, 7>& YD, F2<cplx, 3, 7>& YR);

// The flat-earth field (dB above 1 uV/m) at the one distance D (km); false
// where its series does not hold there.
bool flatEarthField(const double& DEL, const cplx& PSI0, const cplx& HLO, const cplx& HHI,
                    const F1<cplx, 7>& YD, const F2<cplx, 3, 7>& YR, const double& D,
                    double& EDB);

// Forgets the near-zone fields kept for partner pairs (a thread that takes
// up another run's pairs).
void forgetKeptFields();

// FLATX3: the near-zone table of a pair of low terminals from DMIN to DLIM
// (km), a row or the reason for none at each distance; residueAtDLIM: the
// residue series takes over at DLIM.
std::vector<TableEntry> FLATX3(const double& DEL, const cplx& PSI0, const double& DMIN,
                               const double& DLIM, const double& DSTEP, const int4& LOGLIN,
                               const cplx& HLO, const cplx& HHI, const bool& residueAtDLIM);

}  // namespace terfld
