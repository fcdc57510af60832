#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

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
void startingValue(const int4& M, F1<cplx, MAXMOD>& P0, const cplx& HLO, const double& D,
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

// The ray parameter as a signed sine s at a reference height: P0 = s^2 - q0,
// q0 the profile term there for P0 = 0, so that the ray's q there is s^2
// (the square of the modified index times the sine of the ray's angle).
// Direct rays refer to the lower terminal: s > 0 rises from it (kind 1),
// s < 0 first dips to a vertex (kind 2), and s = 0 is the ray horizontal
// there, which reaches the higher terminal at DC. In P0 the range of either
// kind has a square-root branch point at DC, where Newton's method on P0
// overshoots into rays that cannot reach the lower terminal; in s the two
// kinds are one smooth family. The reflected ray refers to the ground
// (q0 = 0, since q(0) = P0), s > 0 the sine of its grazing angle times the
// index there.
struct SineVariable {
  double q0;   // profile term at the reference height for P0 = 0
  double q1;   // its height derivative there, per m: a direct ray's slope of q
  double cap;  // s^2 below 1 + DEL + q0 keeps the horizontal invariant S real
};

SineVariable sineVariable(const int4& M, F1<cplx, MAXMOD>& P0, const cplx& HLO, const double& DEL) {
  const cplx saved = P0(M);
  P0(M) = cplx(0.0, 0.0);
  QPROF(1, M == 3 ? cplx(0.0, 0.0) : HLO);
  const SineVariable v{QDERIV.Q.real(), QDERIV.Q1.real(), 1.0 + DEL + QDERIV.Q.real()};
  P0(M) = saved;
  return v;
}

// The branch a value of s stands for: kind 1 or 2 for a direct ray, 3 for
// the reflected one.
int4 branchOf(const int4& M, double s) { return M == 3 ? 3 : (s > 0.0 ? 1 : 2); }

// True when COMINT leaves out the leg of a direct ray between its turning
// point and the terminal at Z: it goes through PINT (always for kind 2,
// for kind 1 unless the turning point lies deep below), which takes a
// segment shorter than 1.0E-3 of the turning point's height as of no
// length. Near the ray that is horizontal at the lower terminal that leg is
// short, but its integrands are not small: 1/sqrt(q) and its derivative are
// singular where q vanishes, and the leg holds up to a kilometre of range
// and nearly all of the second derivative. Between terminals of nearly the
// same height the leg to the higher one is as short (the ray's vertex a
// fraction of a metre below both, out to about 7 km for 1000 m).
bool legLeftOut(const int4& M, const cplx& Z, const cplx& HLO, const cplx& HHI,
                const F1<cplx, MAXMOD>& H1) {
  if (M == 3) return false;
  if (M == 1 && (HLO - H1(1)).real() >= std::max((HHI - HLO).real(), 10.0)) return false;
  return CABSQ(Z - H1(M)) <= 1.0E-6 * CABSQ(H1(M));
}

// The kind-K integral of such a short leg, from the turning point to the
// terminal, over which q is linear: q = s^2 at the terminal with the slope
// q1, so the leg is s^2/q1 long. I_1 = i AK (2/3) |s|^3/q1,
// I_2 = i AK |s|/q1, and I_3, the finite part, is its end term
// (i AK/2)/(|s| q1). A ray of kind 1 adds the lower leg and one of kind 2
// subtracts it, which the sign of s gives; both subtract the upper leg. The
// relative error of the linear profile is the leg's length over the
// profile's scale, below 1.0E-5.
cplx shortLeg(const int4& K, double s, const double& q1) {
  if (K == 1) return RUNCOM.IAK * (2.0 / 3.0) * (s * s * s) / q1;
  if (K == 2) return RUNCOM.IAK * s / q1;
  return RUNCOM.IAK * 0.5 / (s * q1);
}

// The leg to the higher terminal: the sine there is sqrt(q(HHI)) > 0.
cplx shortUpperLeg(const int4& K, const cplx& HHI) {
  QPROF(1, HHI);
  const double q = std::max(QDERIV.Q.real(), 0.0);
  return -shortLeg(K, std::max(std::sqrt(q), 1.0E-12), QDERIV.Q1.real());
}

// COMINT of the ray of parameter s, with the short legs that COMINT leaves
// out.
cplx rayIntegral(const int4& K, const int4& M, double s, const SineVariable& v, const cplx& HLO,
                 const cplx& HHI, const F1<cplx, MAXMOD>& H1) {
  cplx I = COMINT(K, M, HLO, HHI, H1);
  if (legLeftOut(M, HLO, HLO, HHI, H1)) I += shortLeg(K, s, v.q1);
  if (legLeftOut(M, HHI, HLO, HHI, H1)) I += shortUpperLeg(K, HHI);
  return I;
}

// Sets P0(M) for s and follows the turning point. False for a value that
// stands for no ray of the formulas at hand: a reflected ray not above the
// ground's grazing, a horizontal invariant that is not real, or a direct ray
// on the other side of the horizontal one than M, except where the leg
// between them is left out of COMINT (the two kinds then differ only in the
// sign of the short leg).
bool placeRay(double s, const SineVariable& v, const double& DEL, const double& SC, const int4& M,
              F1<cplx, MAXMOD>& P0, const cplx& HLO, const cplx& HHI, F1<cplx, MAXMOD>& H1) {
  if (!(s * s < v.cap) || s == 0.0 || (M == 3 && s < 0.0)) return false;
  P0(M) = cplx(s * s - v.q0, 0.0);
  TPOINT(DEL, SC, M, P0, H1);
  return branchOf(M, s) == M || legLeftOut(M, HLO, HLO, HHI, H1);
}

// The signed sine of the start that startingValue left in P0(M). Where the
// start's q at the reference height is lost in the rounding of q0 (a ray
// nearly horizontal there) the sine becomes 1.0E-12 of the kind's sign: any
// small value serves, the iteration moves it. A parabolic start whose
// vertex lies above the lower terminal is taken halfway (in s) between the
// horizontal ray and the one grazing the ground.
double startingSine(const int4& M, const F1<cplx, MAXMOD>& P0, const SineVariable& v) {
  const double q = P0(M).real() + v.q0;
  const double sign = M == 2 ? -1.0 : 1.0;
  if (q > -1.0E-12 * std::abs(v.q0)) return sign * std::max(std::sqrt(std::max(q, 0.0)), 1.0E-12);
  return sign * 0.5 * std::sqrt(std::abs(v.q0));
}

// The values of s between which the stationary ray lies: dF/dP0 is negative
// at below and positive at above, since the range of a ray falls as s grows
// and dF/dP0 = i AK (x - range)/(2 S). An end is known where its sign was
// seen, or is a bound: the reflected ray's s is positive, and short of the
// line-of-sight end DZ = DH + DL its grazing ray (s = 0) reaches beyond D.
// DZ takes the invariant S as 1 + DEL/2, so the grazing ray's own range is
// a few 1.0E-8 of DZ shorter; a D in between gets the grazing ray.
struct Bracket {
  double below, above;
  bool belowKnown, aboveKnown;
};

Bracket startingBracket(const int4& M, const double& D, const double& DH, const double& DL) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (M == 3) return {0.0, inf, D < DH + DL, false};
  return {-inf, inf, false, false};
}

// The next s from s, where the imaginary part of dF/dP0 is phi and its s
// derivative phis: Newton's step while it stays inside the bracket, else the
// bracket's midpoint. A derivative of the wrong sign (not seen in rays that
// exist) is taken by its size, so that the step goes the way phi asks; with
// no step to take and the bracket open on that side, |s| is doubled or
// halved that way. sure: the step is Newton's, or a bisection between ends
// that are known.
double nextSine(double s, double phi, double phis, Bracket& b, bool& sure) {
  if (phi < 0.0 && s >= b.below) b = {s, b.above, true, b.aboveKnown};
  if (phi > 0.0 && s <= b.above) b = {b.below, s, b.belowKnown, true};
  const double step = s - phi / std::abs(phis);
  sure = true;
  if (step > b.below && step < b.above) return step;
  sure = b.belowKnown && b.aboveKnown;
  if (std::isfinite(b.below) && std::isfinite(b.above)) return 0.5 * (b.below + b.above);
  return (phi < 0.0) == (s > 0.0) ? 2.0 * s : 0.5 * s;
}

// The stationary-phase condition dF/dP0 = C2 + DTERM = 0, C3 + DTERM2 being
// the second derivative, solved for the real s (the parameter of a ray
// between real heights is real): Newton's method in s, held inside the
// bracket where dF/dP0 changes sign, bisecting where a step would leave it;
// a step onto a value that stands for no ray is halved back towards the
// last ray. True when a sure step in P0 fell below 1.0E-4 of P0 (squared
// 1.0E-8) or below 1.0E-9 (for a P0 near zero), or, after nine passes and
// the not-converged line, when the last step was sure and below 1.0E-3 of
// P0. s is left at the ray found.
bool stationaryPhase(const double& DEL, const double& SC, const int4& M, F1<cplx, MAXMOD>& P0,
                     const cplx& HLO, const cplx& HHI, F1<cplx, MAXMOD>& H1, const double& D,
                     const SineVariable& v, Bracket b, double& s) {
  const auto place = [&](double t) { return placeRay(t, v, DEL, SC, M, P0, HLO, HHI, H1); };
  if (!place(s)) return false;
  double ERR = 1.0;
  for (int4 ITER = 1; ITER <= 9; ++ITER) {
    const HorizontalTerm H = horizontalTerm(P0(M), D, DEL);
    const cplx C2 = rayIntegral(2, M, s, v, HLO, HHI, H1);
    const cplx C3 = rayIntegral(3, M, s, v, HLO, HHI, H1);
    const double phi = (C2 + H.DTERM).imag();
    const double phis = 2.0 * s * (C3 + H.DTERM2).imag();
    bool sure = false;
    double next = nextSine(s, phi, phis, b, sure);
    const cplx last = P0(M);
    bool placed = place(next);
    for (int4 k = 0; k < 60 && !placed; ++k) {
      next = 0.5 * (s + next);
      placed = place(next);
      sure = false;
    }
    if (!placed) {
      next = s;
      place(s);
    }
    const cplx DP0 = last - P0(M);
    if (RUNCOM.IDEBUG == 2) WRITE(RAY_2153, ITER, DP0, M, P0(M), H1(M));
    s = next;
    ERR = sure ? CABSQ(DP0 / P0(M)) : 1.0;
    if (sure && (ERR < 1.0E-8 || CABSQ(DP0) < 1.0E-18)) return true;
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
// power in air of index N0 at the ground (as in the residue series). The
// direct ray is found on either side of DC, the two kinds being one family
// about the ray horizontal at the lower terminal; a ray of the other kind
// than M has in F(M) the quarter period that the caller's caustic term for
// M lacks. Result 1 means no ray was found, as at a distance that no ray of
// kind M reaches (beyond the line-of-sight end DH + DL for the reflected
// one), and F, FDD, G keep what they held. DC, DH, DL (km) are the ranges
// of the rays that are horizontal at the lower terminal and at the ground.
int4 RAY(const double& DEL, const double& SC, const double& CURV, const int4& M,
         F1<cplx, MAXMOD>& P0, const cplx& HLO, const cplx& HHI, const double& D, const double& DC,
         const double& DH, const double& DL, F1<cplx, MAXMOD>& H1, F1<cplx, 3>& F, F1<cplx, 3>& FDD,
         F1<cplx, 3>& G) {
  const double ANGF = CURV * 250.0 / (DEL * 0.5 + 1.0);
  startingValue(M, P0, HLO, D, DC, DH, DL, ANGF);
  const SineVariable v = sineVariable(M, P0, HLO, DEL);
  double s = startingSine(M, P0, v);
  if (!stationaryPhase(DEL, SC, M, P0, HLO, HHI, H1, D, v, startingBracket(M, D, DH, DL), s))
    return 1;

  // A direct ray found on the other side of the horizontal one than M (a
  // distance just beyond DC, by at most 1.6E-7 of DC per metre of the lower
  // terminal, since DC's factor 1 + DEL/2 stands for the invariant S of the
  // horizontal ray) is the ray of the other kind: its F takes the quarter
  // period by which the caller's caustic term of kind M differs from that
  // of its own kind.
  const HorizontalTerm H = horizontalTerm(P0(M), D, DEL);
  const cplx caustic(0.0, (M - branchOf(M, s)) * (std::numbers::pi / 2.0));
  F(M) = H.phase + rayIntegral(1, M, s, v, HLO, HHI, H1) + caustic;
  FDD(M) = rayIntegral(3, M, s, v, HLO, HHI, H1) + H.DTERM2;
  // A direct ray's q at the lower terminal is s^2 by the choice of s; the
  // profile's sum would leave it with the rounding of q0, which is all of a
  // q near zero.
  QPROF(0, HLO);
  const cplx qLower = M == 3 ? QDERIV.Q : cplx(s * s, 0.0);
  QPROF(0, HHI);
  const cplx qUpper = QDERIV.Q;
  G(M) = 1.0 / principalSqrt(principalSqrt(qUpper * qLower) * (H.N0 * H.S));
  if (RUNCOM.IDEBUG == 2) WRITE(RAY_2171, M, P0(M), H1(M), F(M), FDD(M), G(M));
  return 0;
}

}  // namespace terfld
