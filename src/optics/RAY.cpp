#include <cmath>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "optics/optics.h"

namespace terfld {

namespace {

const Layout RAY_2130{R"L((" DHIGH HAS NOT CONVERGED IN RAY", " RAY-2130"))L"};
const Layout RAY_2143{R"L((" D=", E14.7, "   P0(", I1, ")=(", E14.7, ",", E14.7, ")", " RAY-2143"))L"};
const Layout RAY_2153{
    R"L((" ITER=", I1, "   DP0=(", E14.7, ",", E14.7, ")   P0(", I1, ")=(", E14.7, ",", E14.7, ")   H1=(", E14.7, ",", E14.7, ")", /, " RAY-2153"))L"};
const Layout RAY_NOT_CONVERGED{R"L((" P0(", I1, ") HAS NOT CONVERGED IN RAY"))L"};
const Layout RAY_2171{
    R"L((" M=", I1, " P0=(", E9.2, ",", E9.2, ") H1=(", E9.2, ",", E9.2, ") F=(", E9.2, ",", E9.2, ") FDD=(", E9.2, ",", E9.2, ") G=(", E9.2, ",", E9.2, ")", /, " RAY-2171"))L"};

static_assert(SGL(1.0E-6F) == 9.999999974752427E-7);

double sign(double v) { return v >= 0.0 ? 1.0 : -1.0; }

// The reflection-point cubic of the parabolic geometry: zero where x (km)
// is the distance from the higher terminal to the point where the ray
// reflected at the ground meets it, for horizon distances DH, DL (km) and
// the distance D (km) between the terminals.
double reflectionCubic(double x, double D, double DH, double DL) {
  return (DH * DH + DL * DL - (D - 2.0 * x) * (D - x)) * x - DH * DH * D;
}

// DHIGH, the distance (km) from the higher terminal to the reflection point.
// Equal horizons put it at mid-distance. Otherwise the root lies between
// D/2 and D DH^2/(DH^2 + DL^2), where the cubic has opposite signs; regula
// falsi keeps the bracket, and a midpoint is tried whenever one end has
// stalled (the new point ten times closer to the other end), so that the
// bracket shrinks from both sides. The search ends when the new point moves
// less than 1.0E-4 of itself from either end. Twenty passes without that
// mean a geometry without a reflection point (a distance of zero or less):
// the program stops, with a message from print level 1 on.
double reflectionPoint(double D, double DH, double DL) {
  if (DH == DL) return D / 2.0;
  double lo = D / 2.0;
  double flo = reflectionCubic(lo, D, DH, DL);
  double hi = D * (DH * DH) / (DH * DH + DL * DL);
  double fhi = reflectionCubic(hi, D, DH, DL);
  for (int pass = 1; pass <= 20; ++pass) {
    const double x = hi - (hi - lo) * fhi / (fhi - flo);
    const double tol = x * 1.0E-4;
    const double eh = std::abs(x - hi);
    const double el = std::abs(x - lo);
    if (eh < tol || el < tol) return x;
    const double fx = reflectionCubic(x, D, DH, DL);
    if (10.0 * eh < el) {
      const double m = (x + lo) / 2.0;
      const double fm = reflectionCubic(m, D, DH, DL);
      if (sign(fm) == sign(flo)) {
        lo = m;
        flo = fm;
      }
    } else if (10.0 * el < eh) {
      const double m = (x + hi) / 2.0;
      const double fm = reflectionCubic(m, D, DH, DL);
      if (sign(fm) == sign(fhi)) {
        hi = m;
        fhi = fm;
      }
    }
    if (sign(fx) == sign(fhi)) {
      hi = x;
      fhi = fx;
    } else {
      lo = x;
      flo = fx;
    }
  }
  if (RUNCOM.IDEBUG >= 1) WRITE(RAY_2130);
  stopProgram("DHIGH HAS NOT CONVERGED IN RAY (RAY-2130)");
}

// Starting ray parameter P0(M) from the parabolic (earth-flattened) ray
// geometry, in which ANGF turns a length term in km into a ray slope and
// P0 is the square of a slope. Direct rays: beyond the midpoint between DC
// (ray horizontal at the lower terminal) and DH + DL (ray grazing the
// ground) the ray dips through a vertex and the slope comes from the four
// horizon terms; nearer, q at the lower terminal is made the square of the
// ray's slope there, zero at D = DC. The first formula is written to the
// element of the ray being traced, so that a direct ray of kind 1 reaching
// it (possible only when DC >= DH + DL) starts from its own value instead
// of the last distance's. Reflected ray: the slope at the reflection point.
void startingValue(const int4& M, F1<cplx, 9>& P0, const cplx& HLO, const double& D,
                   const double& DC, const double& DH, const double& DL, double ANGF) {
  if (M == 1 || M == 2) {
    if (D - DC >= (DH + DL) - D) {
      P0(M) = cplx(ANGF * ANGF * (D - DH - DL) * (D - DH + DL) * (D + DH - DL) * (D + DH + DL) /
                       (D * D),
                   0.0);
      return;
    }
    const double slope = ANGF * (DC * DC / D - D);
    const double P = slope * slope;
    P0(M) = cplx(0.0, 0.0);
    QPROF(0, HLO);
    P0(M) = cplx(P - QDERIV.Q.real(), -QDERIV.Q.imag());
    if (RUNCOM.IDEBUG == 2) WRITE(RAY_2143, D, M, P0(M));
    return;
  }
  if (M == 3) {
    const double DHIGH = reflectionPoint(D, DH, DL);
    const double slope = ANGF * (DH * DH / DHIGH - DHIGH);
    P0(3) = cplx(slope * slope, 0.0);
  }
}

// The horizontal part of the phase of a ray of parameter P0 over the
// distance D (km), with its first two P0 derivatives. Since q is the square
// of the modified index less 1 + DEL - P0, the ray keeps the horizontal
// invariant S = sqrt(1 + DEL - P0), the modified index times the cosine of
// the ray's angle at every height, and gains the phase AK S x over the
// x = 1000 D metres of flattened ground (the distance the residue series
// uses). Counted from the ray horizontal at the ground (S = N0 =
// sqrt(1 + DEL)), the term is i AK x (N0 - S), written as
// i AK x P0 / (N0 + S) to keep its digits for small P0; to first order it is
// i AK x P0 / (2 N0). Its derivatives are DTERM = i AK x / (2 S) and
// DTERM2 = i AK x / (4 S^3).
struct HorizontalTerm {
  double N0;
  cplx S, phase, DTERM, DTERM2;
};
HorizontalTerm horizontalTerm(const cplx& P0, const double& D, const double& DEL) {
  const double N0 = std::sqrt(1.0 + DEL);
  const cplx S = principalSqrt(cplx(1.0 + DEL, 0.0) - P0);
  const cplx IAKX = RUNCOM.IAK * (D * 1000.0);
  return {N0, S, IAKX * P0 / (N0 + S), IAKX * 0.5 / S, IAKX * 0.25 / (S * S * S)};
}

// Newton's method on the stationary-phase condition dF/dP0 = C2 + DTERM = 0,
// C3 + DTERM2 being the second derivative; the turning point follows every
// step. True when the relative step fell below 1.0E-4 (squared 1.0E-8) or the
// step itself below 1.0E-9 (for a P0 near zero), or, after nine passes
// and the not-converged line, when the last relative step is below 1.0E-3.
bool stationaryPhase(const double& DEL, const double& SC, const int4& M, F1<cplx, 9>& P0,
                     const cplx& HLO, const cplx& HHI, F1<cplx, 9>& H1, const double& D) {
  double ERR = 0.0;
  for (int4 ITER = 1; ITER <= 9; ++ITER) {
    const HorizontalTerm H = horizontalTerm(P0(M), D, DEL);
    const cplx C2 = COMINT(2, M, HLO, HHI, H1);
    const cplx C3 = COMINT(3, M, HLO, HHI, H1);
    const cplx DP0 = (C2 + H.DTERM) / (C3 + H.DTERM2);
    P0(M) = P0(M) - DP0;
    TPOINT(DEL, SC, M, P0, H1);
    if (RUNCOM.IDEBUG == 2) WRITE(RAY_2153, ITER, DP0, M, P0(M), H1(M));
    ERR = CABSQ(DP0 / P0(M));
    if (ERR < 1.0E-8 || CABSQ(DP0) < 1.0E-18) return true;
  }
  if (RUNCOM.IDEBUG >= 0) WRITE(RAY_NOT_CONVERGED, M);
  return ERR < SGL(1.0E-6F);
}

}  // namespace

// RAY: the ray of kind M (1 direct without vertex, 2 direct through its
// lowest point, 3 reflected at the ground) joining the terminals HLO <= HHI
// (m) at the distance D (km), over the curved earth through the refracting
// atmosphere. The ray is the value of its parameter P0(M) (q of "mode" M)
// at which its phase F, the horizontal term plus the vertical integral I_1,
// is stationary in P0. On success (result 0) P0(M) and its turning point
// H1(M) are left set, with the phase F(M), its second P0 derivative FDD(M)
// and the amplitude factor G(M) = (q(HHI) q(HLO) (N0 S)^2)^(-1/4): the q
// are the height dependence of the ray's amplitude, S that of its spreading
// across the plane of the ray, where the field spreads as a wave of the
// horizontal wave number AK S, not AK, and N0 that of a field of given
// power in air of index N0 at the ground (as in the residue series). Result 1
// means no ray was found and F, FDD, G keep what they held. DC, DH, DL (km)
// are the ranges of the rays that are horizontal at the lower terminal and
// at the ground.
int4 RAY(const double& DEL, const double& SC, const double& CURV, const int4& M,
         F1<cplx, 9>& P0, const cplx& HLO, const cplx& HHI, const double& D, const double& DC,
         const double& DH, const double& DL, F1<cplx, 9>& H1, F1<cplx, 3>& F, F1<cplx, 3>& FDD,
         F1<cplx, 3>& G) {
  const double ANGF = CURV * 250.0 / (DEL * 0.5 + 1.0);
  startingValue(M, P0, HLO, D, DC, DH, DL, ANGF);
  TPOINT(DEL, SC, M, P0, H1);
  if (!stationaryPhase(DEL, SC, M, P0, HLO, HHI, H1, D)) return 1;

  const HorizontalTerm H = horizontalTerm(P0(M), D, DEL);
  F(M) = H.phase + COMINT(1, M, HLO, HHI, H1);
  FDD(M) = COMINT(3, M, HLO, HHI, H1) + H.DTERM2;
  QPROF(0, HLO);
  const cplx qLower = QDERIV.Q;
  QPROF(0, HHI);
  const cplx qUpper = QDERIV.Q;
  G(M) = 1.0 / principalSqrt(principalSqrt(qUpper * qLower) * (H.N0 * H.S));
  if (RUNCOM.IDEBUG == 2) WRITE(RAY_2171, M, P0(M), H1(M), F(M), FDD(M), G(M));
  return 0;
}

}  // namespace terfld
