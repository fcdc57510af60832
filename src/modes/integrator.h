// RUNKT2's stepping as a template over the routine that gives the
// derivatives of all components at one stage, so that an equation routine
// compiled with it is called directly and its stage's shared terms are
// formed once for all components (the equation files instantiate it for
// their routines; RUNKT2 hands a routine's integration to its instance).
#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "common/areas.h"
#include "common/types.h"
#include "modes/modes.h"

namespace terfld::integrator {

// Abscissa fractions and weights of the classical fourth-order rule, the
// weights 1/6, 1/3, 1/3, 1/6 at full precision.
inline constexpr double C[4] = {0.0, 0.5, 0.5, 1.0};
inline constexpr double W[4] = {1.0 / 6.0, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0};

inline constexpr double MIN_FRAC = 2.0E-4;  // smallest single step, as a fraction of the segment

// The warning of an attempt at the smallest step (IDEBUG >= 1), and the end
// of the program at the 1000th attempt.
void warnMinimumStep(const double& ERR2, const cplx& X1, const F1<cplx, 4>& YF, const int4& NEQ);
[[noreturn]] void stopAtStepLimit();

// The number of components: an int4, or for a routine of its own count a
// constant, so that the loops over the components are laid out at compile
// time.
template <int4 N>
using Components = std::integral_constant<int4, N>;

// RK4: one classical Runge-Kutta step of size H from (X, Y) into YOUT.
// STAGE(XT, YT, DY) leaves the derivatives of components 1..NEQ at the
// stage's point in DY; the stage states are all formed before it is called,
// so an increment never feeds its own stage.
template <class Stage, class Count>
void RK4(Stage& STAGE, const F1<cplx, 4>& Y, F1<cplx, 4>& YOUT, const cplx& X, const cplx& H,
         const Count NEQ) {
  for (int i = 1; i <= NEQ; ++i) YOUT(i) = Y(i);
  F1<cplx, 4> YT = Y;
  F1<cplx, 4> K, DY;
  for (int j = 0; j < 4; ++j) {
    const cplx XT = X + C[j] * H;
    if (j > 0)
      for (int i = 1; i <= NEQ; ++i) YT(i) = Y(i) + C[j] * K(i);
    STAGE(XT, YT, DY);
    for (int i = 1; i <= NEQ; ++i) {
      K(i) = H * DY(i);
      YOUT(i) = YOUT(i) + W[j] * K(i);
    }
  }
}

// Richardson correction of the two single steps YF by the double step Y2H,
// and the squared error relative to the mean of the three values at the
// ends of the steps, averaged over the components (tiny sums left out).
template <class Count>
double correctAndMeasure(F1<cplx, 4>& YF, const F1<cplx, 4>& Y2H, const F1<cplx, 4>& YS,
                         const F1<cplx, 4>& YH, const Count NEQ) {
  double ERR2 = 0.0;
  for (int i = 1; i <= NEQ; ++i) {
    const cplx DELTA = (YF(i) - Y2H(i)) / 15.0;
    YF(i) = YF(i) + DELTA;
    const cplx S = YF(i) + YS(i) + YH(i);
    if (std::fabs(S.real()) + std::fabs(S.imag()) >= 1.0E-10) ERR2 = ERR2 + CABSQ(DELTA / S);
  }
  return ERR2 * 9.0 / static_cast<int4>(NEQ);
}

// The integration of RUNKT2 (see there) with the derivatives of STAGE.
template <class Stage, class Count>
void integrate(Stage& STAGE, const F1<cplx, 4>& Y0, F1<cplx, 4>& YF, const cplx& XBEG,
               const cplx& XEND, const double& TOL, const double& FR0, const Count NEQ,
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
    if (doubleStepDue) RK4(STAGE, YS, Y2H, X1, 2.0 * H, NEQ);
    RK4(STAGE, YS, YH, X1, H, NEQ);
    RK4(STAGE, YH, YF, X1 + H, H, NEQ);
    MSTEP = MSTEP + 1;
    if (MSTEP >= 1000) stopAtStepLimit();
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

// RUNKT2 for one equation routine of its own component count, compiled
// with it (in its file): STAGE gives the N components of a stage.
using Integration = void (*)(const F1<cplx, 4>& Y0, F1<cplx, 4>& YF, const cplx& XBEG,
                             const cplx& XEND, const double& TOL, const double& FR0, int4& MSTEP);

template <auto& STAGE, int4 N>
void integrateStages(const F1<cplx, 4>& Y0, F1<cplx, 4>& YF, const cplx& XBEG, const cplx& XEND,
                     const double& TOL, const double& FR0, int4& MSTEP) {
  integrate(STAGE, Y0, YF, XBEG, XEND, TOL, FR0, Components<N>(), MSTEP);
}

extern const Integration DYP0_INTEGRATION, DYLN_INTEGRATION, DRP0_INTEGRATION, DWKB_INTEGRATION,
    DRLN_INTEGRATION;

}  // namespace terfld::integrator
