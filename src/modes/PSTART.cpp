#include <cmath>
#include <numbers>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"

namespace terfld {

namespace {

const Layout PSTART_846{
    R"L(("0ITERAT", 3X, "MSTEP", 18X, "P0(", I1, ")", 33X, "Z0", 35X, "XI", " PSTART-846"))L"};
const Layout PSTART_918{R"L((" P0(M) HAS NOT CONVERGED", " PSTART-918"))L"};
const Layout PSTART_922{R"L((I5, I9, 3(6X, "(", E14.7, ",", E14.7, ")"), " PSTART-922"))L"};
const Layout PSTART_936{R"L((" Z0 HAS NOT CONVERGED", " PSTART-936"))L"};

// The first ten zeros of Ai and of Ai', at full precision.
const F1<double, 10> AIZ{{-2.338107410459767, -4.08794944413097, -5.520559828095551,
                          -6.786708090071759, -7.944133587120853, -9.02265085334098,
                          -10.040174341558085, -11.008524303733262, -11.936015563236262,
                          -12.828776752865757}};
const F1<double, 10> AIPZ{{-1.018792971647471, -3.2481975821798366, -4.820099211178736,
                           -6.163307355639486, -7.37217725504777, -8.488486734019721,
                           -9.535449052433547, -10.527660396957407, -11.475056633480245,
                           -12.384788371845747}};
static_assert(SGL(1.0E-8F) == 9.99999993922529E-9);

// The M-th zero of Ai (derivative: of Ai'): tabulated for the first ten,
// beyond them the asymptotic series -t^(2/3) (1 + c1/t^2 + ... + c4/t^8) in
// t = 3 pi (4M - 1)/8 (of Ai') 3 pi (4M - 3)/8), within 1E-13 from M = 10 on.
double airyZero(const int4& M, const bool& derivative) {
  if (M <= 10) return derivative ? AIPZ(M) : AIZ(M);
  const double t = 3.0 * std::numbers::pi * (4.0 * M - (derivative ? 3.0 : 1.0)) / 8.0;
  const double u = 1.0 / (t * t);
  const double series =
      derivative
          ? 1.0 + u * (-7.0 / 48.0 + u * (35.0 / 288.0 + u * (-181223.0 / 207360.0 + u * (18683371.0 / 1244160.0))))
          : 1.0 + u * (5.0 / 48.0 + u * (-5.0 / 36.0 + u * (77125.0 / 82944.0 + u * (-108056875.0 / 6967296.0))));
  return -std::pow(t, 2.0 / 3.0) * series;
}

// The root Z0 of the straight-line boundary equation, followed from the
// previous impedance to the new one: Ai'(Z0) = XI Ai(Z0) in XI, or, for a
// large impedance, Ai(Z0) = (1/XI) Ai'(Z0) in 1/XI (from 1/XI = 0, where
// the root is a zero of Ai, on the first pass).
cplx followRoot(const bool& LARGE, const int4& ITERAT, const cplx& XIOLD, const cplx& XI,
                const cplx& start, int4& MSTEP) {
  F1<cplx, 4> Y0, YF;
  Y0(1) = start;
  if (LARGE) {
    const cplx from = ITERAT == 1 ? cplx(0.0, 0.0) : 1.0 / XIOLD;
    RUNKT2(DZRXI, Y0, YF, from, 1.0 / XI, 1.0E-10, 0.5, 1, MSTEP);
  } else {
    RUNKT2(DZXI, Y0, YF, XIOLD, XI, 1.0E-10, 0.5, 1, MSTEP);
  }
  return YF(1);
}

// Newton's method on P0(M) until the phase integral of the true profile
// from the turning point to the ground equals PHI; each step moves the
// turning point first. Fatal after 9 steps.
void matchPhase(const int4& M, const cplx& PHI, const double& DEL, const double& SC,
                F1<cplx, MAXMOD>& H1) {
  const cplx ground(0.0, 0.0);
  for (int step = 1; step <= 9; ++step) {
    TPOINT(DEL, SC, M, MODES.P0, H1);
    const cplx phase = PINT(1, ground, M, H1);
    const cplx phaseSlope = PINT(2, ground, M, H1);  // d(phase)/dP0
    const cplx DP = (PHI - phase) / phaseSlope;
    MODES.P0(M) = MODES.P0(M) + DP;
    if (CABSQ(DP / MODES.P0(M)) < 1.0E-8) return;
  }
  if (RUNCOM.IDEBUG >= 1) WRITE(PSTART_918);
  stopProgram("P0(M) HAS NOT CONVERGED (PSTART-918)");
}

// The height above which the height gains may take the WKB form: from the
// Airy root (the turning point scaled by the Airy length 1/AL) where the
// straight-line profile still holds, else twice the turning point's height.
double changeoverHeight(const cplx& Z0, const double& AL, const cplx& H1M) {
  const double R = CABSQ(Z0);
  const double D = 73.0 - 0.75 * R;
  const double twiceTurningPoint = 2.0 * H1M.real();
  if (D <= 0.0) return twiceTurningPoint;
  const double h = (0.5 * std::sqrt(R) + std::sqrt(D)) / AL;
  return twiceTurningPoint < h ? h : twiceTurningPoint;
}

}  // namespace

// PSTART: the starting eigenvalue P0(M) of mode M (M = RUNCOM.M), its
// turning point H1(M) and its changeover height HCH(M) (m), from the
// straight-line profile P0 + CURV z. Its height equation is Airy's in
// t = CZ^2 q, CZ = (AK/CURV)^(1/3) exp(i pi/6), and the ground condition
// u'(0) = i AK PSI0 u(0) becomes Ai'(Z0) = XI Ai(Z0) with XI = CZ PSI0.
// The root is followed by RUNKT2 from a tabulated zero of Ai' (small XI) or
// of Ai (large XI, followed in 1/XI); then P0 is corrected by Newton's
// method until the phase integral of the true profile from the turning
// point to the ground equals the straight line's, (2/3) Z0^(3/2); XI is
// rescaled with the corrected P0 and the whole repeated until P0 changes
// by less than 1e-4 (squared: 1.0E-8). Each loop is fatal after 9 passes.
// A CURV not above 0 (a ducting surface) takes the scale of the bare earth.
void PSTART(const int4& M, const cplx& PSI0, const double& DEL, const double& SC,
            const double& CURV, F1<cplx, MAXMOD>& H1) {
  const double AL = CURV > 0.0 ? std::pow(RUNCOM.AK2 * CURV, 1.0 / 3.0)
                               : std::pow(RUNCOM.AK2 * 3.14E-7, 1.0 / 3.0);
  const cplx CZ = (RUNCOM.AK / AL) * cplx(std::numbers::sqrt3 / 2.0, 0.5);
  cplx XI = PSI0 * CZ;
  const double halfway = 4.724 * (M - 0.5);
  const double T = halfway * halfway;
  const double XI2 = CABSQ(XI);
  const bool LARGE = XI2 * XI2 * XI2 > T;
  cplx start(airyZero(M, !LARGE), 0.0);
  cplx XIOLD(0.0, 0.0);
  if (RUNCOM.IDEBUG == 2) WRITE(PSTART_846, M);

  cplx Z0, P0OLD;
  for (int4 ITERAT = 1;; ++ITERAT) {
    int4 MSTEP = 0;
    Z0 = followRoot(LARGE, ITERAT, XIOLD, XI, start, MSTEP);
    const cplx PHI = principalSqrt(-Z0) * (Z0 * cplx(0.0, 2.0 / 3.0));
    if (ITERAT == 1) {
      MODES.P0(M) = Z0 / (CZ * CZ);
      if (RUNCOM.IDEBUG == 2) PRINT("P0(M)", MODES.P0(M), "PSTART-899");
      P0OLD = MODES.P0(M);
    }
    matchPhase(M, PHI, DEL, SC, H1);
    if (RUNCOM.IDEBUG == 2) WRITE(PSTART_922, ITERAT, MSTEP, MODES.P0(M), Z0, XI);
    if (CABSQ(1.0 - P0OLD / MODES.P0(M)) < SGL(1.0E-8F)) break;
    if (ITERAT == 9) {
      if (RUNCOM.IDEBUG >= 1) WRITE(PSTART_936);
      stopProgram("Z0 HAS NOT CONVERGED (PSTART-936)");
    }
    XIOLD = XI;
    start = Z0;
    P0OLD = MODES.P0(M);
    XI = principalSqrt(Z0 / MODES.P0(M)) * PSI0;
  }
  HCHAR.HCH(M) = changeoverHeight(Z0, AL, H1(M));
}

}  // namespace terfld
