#include <cmath>
#include <numbers>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"

namespace terfld {

namespace {

const Layout HR_1107{
    R"L((" HA=(", E14.7, ",", E14.7, ")   HB=(", E14.7, ",", E14.7, ")   H1=(", E14.7, ",", E14.7, ")", /, "HR-1107"))L"};
const Layout HR_1112{R"L((" FIA=", 4E14.7, " FIB=", 4E14.7, " MSTEP=", I3, /, " HR-1112"))L"};
const Layout HR_1123{R"L((" RB =", 4E14.7, " R0 =", 4E14.7, " MSTEP=", I3, /, " HR-1123"))L"};
const Layout HR_1138{
    R"L((" ITER=", I1, "   ERR=", E15.7, /, " DP0=(", E14.7, ",", E14.7, ")   DDP0=(", E14.7, ",", E14.7, ")   P0(", I1, ")=(", E14.7, ",", E14.7, ")", /, " HR-1138"))L"};
const Layout HR_1144{R"L((" NO CONVERGENCE IN EIGEN", " HR-1144"))L"};

// The rotated Airy length (AK2 CURV)^(-1/3) exp(-i pi/3), m: along it from
// the turning point the wanted solution decays away from the ground. A
// CURV not above 0 takes the length of the bare earth.
cplx rotatedLength(const double& CURV) {
  const double gradient = CURV > 0.0 ? CURV : 3.14E-7;
  return std::pow(RUNCOM.AK2 * gradient, -1.0 / 3.0) * cplx(0.5, -std::numbers::sqrt3 / 2.0);
}

// u'/u of the outgoing WKB form q^(-1/4) exp(-i AK int sqrt(q) dz) at HA,
// and its P0 derivative.
F1<cplx, 4> outgoingAt(const cplx& HA) {
  QPROF(1, HA);
  const cplx A = -(principalSqrt(QDERIV.Q) * RUNCOM.IAK);
  const cplx B = -(QDERIV.Q1 * 0.25) / QDERIV.Q;
  F1<cplx, 4> FIA;
  FIA(1) = A + B;
  FIA(2) = (0.5 * A - B) / QDERIV.Q;
  return FIA;
}

// The local reflection coefficient rho at HB, from u'/u and its P0
// derivative there: u'/u = i AK sqrt(q) (1 - rho)/(1 + rho).
F1<cplx, 4> reflectionAt(const cplx& HB, const F1<cplx, 4>& FIB) {
  QPROF(1, HB);
  const cplx A = principalSqrt(QDERIV.Q) * RUNCOM.IAK;
  const cplx S = FIB(1) + A;
  F1<cplx, 4> RB;
  RB(1) = (A - FIB(1)) / S;
  RB(2) = A * (FIB(1) / QDERIV.Q - 2.0 * FIB(2)) / (S * S);
  return RB;
}

// The step tolerance of the integrations: 1.0E-11 for the first nine modes;
// 1.0E-10 beyond them, which keeps their eigenvalues within 3E-6 of those
// of an independent mode search (relative, 300 MHz) while the steps,
// whose number grows with the mode's oscillations below its turning point,
// fall by a quarter. Between elevated terminals the series' terms cancel up
// to a thousandfold and the phase of a term moves by AK d dP0/2: 1.0E-8 left
// the eigenvalues 3E-5 out and the sums 0.5 dB.
double stepTolerance(const int4& M) { return M <= 9 ? 1.0E-11 : 1.0E-10; }

}  // namespace

// HR: the eigenvalue P0(M) of mode M (M = RUNCOM.M) of the height equation
// in the exponential atmosphere, and FID(M), the P0 derivative of the
// ground admittance i AK sqrt(P0) (1 - rho)/(1 + rho) at the eigenvalue.
// From PSTART's value, each pass integrates u'/u in Riccati form (with its
// P0 derivative) from HA, five Airy lengths out from the turning point on
// the ray where the outgoing WKB solution holds, to HB just past it, turns
// it into the reflection coefficient rho and integrates that down to the
// ground. The mismatch with the ground's (sqrt(P0) - PSI0)/(sqrt(P0) + PSI0)
// and its first two P0 derivatives give a Newton step with a second-order
// correction DDP0; the eigenvalue is taken when |DDP0/P0|^2 < 1.0E-9. No
// convergence in 9 passes ends the program. H1(M) is left as computed for
// the eigenvalue before the last correction.
void HR(const int4& M, const cplx& PSI0, const double& DEL, const double& SC, const double& CURV) {
  PSTART(M, PSI0, DEL, SC, CURV, TURNPT.H1);
  cplx DP0, DDP0, R2;
  F1<cplx, 4> R0;
  bool converged = false;
  for (int4 ITER = 1; ITER <= 9 && !converged; ++ITER) {
    TPOINT(DEL, SC, M, MODES.P0, TURNPT.H1);
    const cplx HL = rotatedLength(CURV);
    const cplx HA = TURNPT.H1(M) + 5.0 * HL;
    const cplx HB = TURNPT.H1(M) - 0.5 * HL;
    const F1<cplx, 4> FIA = outgoingAt(HA);
    if (RUNCOM.IDEBUG == 2) WRITE(HR_1107, HA, HB, TURNPT.H1(M));
    F1<cplx, 4> FIB;
    int4 MSTEP = 0;
    RUNKT2(DYP0, FIA, FIB, HA, HB, stepTolerance(M), 0.1, 2, MSTEP);
    if (RUNCOM.IDEBUG == 2) WRITE(HR_1112, FIA.span(1, 2), FIB.span(1, 2), MSTEP);
    const F1<cplx, 4> RB = reflectionAt(HB, FIB);
    RUNKT2(DRP0, RB, R0, HB, cplx(0.0, 0.0), stepTolerance(M), 0.25 / M, 2, MSTEP);
    if (RUNCOM.IDEBUG == 2) WRITE(HR_1123, RB.span(1, 2), R0.span(1, 2), MSTEP);

    const cplx P0 = MODES.P0(M);
    const cplx s = principalSqrt(P0);
    const cplx& rho = R0(1);
    const cplx& rho1 = R0(2);
    const cplx G = rho - (s - PSI0) / (PSI0 + s);
    const cplx G1 = rho1 - PSI0 / (s * (PSI0 + s) * (PSI0 + s));
    R2 = (rho1 - ((1.0 - rho) * 0.25 * (1.0 - rho)) / P0) * (rho1 / rho) -
         (0.375 * (1.0 - rho * rho)) / (P0 * P0);
    const cplx w = s * (PSI0 + s);
    const cplx G2 = R2 + PSI0 * (3.0 * s + PSI0) / (2.0 * (w * w * w));
    DP0 = -G / G1;
    DDP0 = -(DP0 * DP0 * G2 * 0.5) / G1;
    MODES.P0(M) = (MODES.P0(M) + DP0) + DDP0;
    const double ERR = CABSQ(DDP0 / MODES.P0(M));
    if (RUNCOM.IDEBUG == 2) WRITE(HR_1138, ITER, ERR, DP0, DDP0, M, MODES.P0(M));
    converged = ERR < 1.0E-9;
  }
  if (!converged) {
    if (RUNCOM.IDEBUG >= 1) WRITE(HR_1144);
    stopProgram("NO CONVERGENCE IN EIGEN (HR-1144)");
  }
  const cplx s = principalSqrt(MODES.P0(M));
  const cplx rho0 = (s - PSI0) / (PSI0 + s);
  const cplx rho0P = R0(2) + (DP0 + DDP0) * R2;
  MODES.FID(M) = ((1.0 - rho0) * 0.5 / s - (2.0 * s * rho0P) / (1.0 + rho0)) * (RUNCOM.IAK / (1.0 + rho0));
}

}  // namespace terfld
