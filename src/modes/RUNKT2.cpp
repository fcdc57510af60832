#include <algorithm>
#include <cmath>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"

namespace terfld {

namespace {

const Layout RUNK2_690{R"L((" 1000 STEPS USED IN RUNKT2", " RUNK2-690"))L"};
const Layout RUNKT2_673_685{
    R"L((" WARNING.MINIMUM ALLOWED STEP SIZE.ERR2=", E15.7, " X1=(", E14.7, ",", E14.7, ")", /, " YF", (1X, 8E15.7), " RUNKT2-673,685"))L"};

// Abscissa fractions and weights of the classical fourth-order rule, the
// weights 1/6, 1/3, 1/3, 1/6 at full precision.
constexpr double C[4] = {0.0, 0.5, 0.5, 1.0};
constexpr double W[4] = {1.0 / 6.0, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0};

constexpr double MIN_FRAC = 2.0E-4;  // smallest single step, as a fraction of the segment

struct RK4_SAVE {
  F1<cplx, 4> K;  // increments of the stage last evaluated; they shift the next stage's state
};
thread_local RK4_SAVE rk4;  // per thread, like the shared areas

// RK4: one classical Runge-Kutta step of size H from (X, Y) into YOUT. The
// stage states are all formed before the stage's first FCN call, so an
// increment never feeds its own stage; FCN is called for I = 1..NEQ in turn.
void RK4(DerivFn FCN, const F1<cplx, 4>& Y, F1<cplx, 4>& YOUT, const cplx& X, const cplx& H,
         const int4& NEQ) {
  for (int i = 1; i <= NEQ; ++i) YOUT(i) = Y(i);
  F1<cplx, 4> YT = Y;
  for (int j = 0; j < 4; ++j) {
    const cplx XT = X + C[j] * H;
    if (j > 0)
      for (int i = 1; i <= NEQ; ++i) YT(i) = Y(i) + C[j] * rk4.K(i);
    for (int4 i = 1; i <= NEQ; ++i) {
      rk4.K(i) = H * FCN(i, XT, YT);
      YOUT(i) = YOUT(i) + W[j] * rk4.K(i);
    }
  }
}

// Richardson correction of the two single steps YF by the double step Y2H,
// and the squared error relative to the mean of the three values at the
// ends of the steps, averaged over the components (tiny sums left out).
double correctAndMeasure(F1<cplx, 4>& YF, const F1<cplx, 4>& Y2H, const F1<cplx, 4>& YS,
                         const F1<cplx, 4>& YH, const int4& NEQ) {
  double ERR2 = 0.0;
  for (int i = 1; i <= NEQ; ++i) {
    const cplx DELTA = (YF(i) - Y2H(i)) / 15.0;
    YF(i) = YF(i) + DELTA;
    const cplx S = YF(i) + YS(i) + YH(i);
    if (std::fabs(S.real()) + std::fabs(S.imag()) >= 1.0E-10) ERR2 = ERR2 + CABSQ(DELTA / S);
  }
  return ERR2 * 9.0 / NEQ;
}

void warnMinimumStep(const double& ERR2, const cplx& X1, const F1<cplx, 4>& YF, const int4& NEQ) {
  if (RUNCOM.IDEBUG >= 1) WRITE(RUNKT2_673_685, ERR2, X1, YF.span(1, NEQ));
}

}  // namespace

// RUNKT2: integrates the NEQ (1..4) complex equations dY/dX = FCN along the
// straight segment from XBEG to XEND from Y0 into YF. Each attempt makes two
// steps of H and one of 2H from X1; their difference corrects the result
// and gives ERR2, the squared error relative to the local values. An attempt
// is accepted when ERR2 <= 5 TOL, and always at the smallest step, 2.0E-4 of
// the segment (with a warning at IDEBUG >= 1); the step then grows by
// (TOL/ERR2)^0.1 and the last one is fitted to end on XEND. A rejection
// halves H and re-uses the old single step as the new double step; when the
// floor cuts the halving short, that step has the wrong length, so the
// double step is made afresh and the profile stores are refilled (LSTEP -1).
// FR0 is the first single step as a fraction of the segment (0.5 at most:
// then one double step spans it). MSTEP counts the attempts; the 1000th ends
// the program. The equation routines of the height equation rely on this
// calling order through HSTEP and LSTEP of RKSTEP.
void RUNKT2(DerivFn FCN, const F1<cplx, 4>& Y0, F1<cplx, 4>& YF, const cplx& XBEG,
            const cplx& XEND, const double& TOL, const double& FR0, const int4& NEQ,
            int4& MSTEP) {
  RKSTEP.LSTEP = -1;
  MSTEP = 0;
  double FRAC = std::min(FR0, 0.5);
  bool ATEND = FRAC >= 0.5;
  const cplx DX = XEND - XBEG;
  RKSTEP.HSTEP = DX * FRAC;
  double FSUM = 0.0;
  cplx X1 = XBEG;
  F1<cplx, 4> YS = Y0;
  F1<cplx, 4> YH, Y2H;
  bool doubleStepDue = true;
  for (;;) {
    const cplx H = RKSTEP.HSTEP;
    if (doubleStepDue) RK4(FCN, YS, Y2H, X1, 2.0 * H, NEQ);
    RK4(FCN, YS, YH, X1, H, NEQ);
    RK4(FCN, YH, YF, X1 + H, H, NEQ);
    MSTEP = MSTEP + 1;
    if (MSTEP >= 1000) {
      if (RUNCOM.IDEBUG >= 1) WRITE(RUNK2_690);
      stopProgram("1000 STEPS USED IN RUNKT2 (RUNK2-690)");
    }
    double ERR2 = correctAndMeasure(YF, Y2H, YS, YH, NEQ);

    if (ERR2 <= 5.0 * TOL || FRAC <= MIN_FRAC) {
      if (ATEND) return;
      RKSTEP.LSTEP = 0;
      YS = YF;
      X1 = X1 + 2.0 * H;
      FSUM = FSUM + 2.0 * FRAC;
      if (ERR2 == 0.0) ERR2 = 1.0E-14;
      FRAC = std::max(FRAC * std::pow(TOL / ERR2, 0.1), MIN_FRAC);
      if (FRAC == MIN_FRAC) warnMinimumStep(ERR2, X1, YF, NEQ);
      if (2.0 * FRAC + FSUM >= 1.0) {
        ATEND = true;
        FRAC = (1.0 - FSUM) / 2.0;
      }
      RKSTEP.HSTEP = DX * FRAC;
      doubleStepDue = true;
    } else {
      ATEND = false;
      const double HALF = 0.5 * FRAC;
      FRAC = std::max(HALF, MIN_FRAC);
      RKSTEP.HSTEP = DX * FRAC;
      if (FRAC == MIN_FRAC) warnMinimumStep(ERR2, X1, YF, NEQ);
      doubleStepDue = FRAC != HALF;
      RKSTEP.LSTEP = doubleStepDue ? -1 : 1;
      if (!doubleStepDue) Y2H = YH;
    }
  }
}

}  // namespace terfld
