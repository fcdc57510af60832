#include "common/areas.h"
#include "modes/modes.h"
#include "modes/stageStore.h"

namespace terfld {

namespace {

struct RootAndLogSlope {
  cplx sq;  // principal square root of q
  cplx qq;  // q'/q
};

struct DRP0_SAVE {                    // shared by DRP0, DWKB and DRLN, hence one file
  StageStore<RootAndLogSlope> values; // at the five points of the double step
};
thread_local DRP0_SAVE drp0;  // per thread, like the shared areas

RootAndLogSlope rootAndLogSlopeAt(const cplx& Z) {
  QPROFAfresh(1, Z);
  return {principalSqrt(QDERIV.Q), QDERIV.Q1 / QDERIV.Q};
}

// d(rho)/dz of the local reflection coefficient rho, defined by
// u'/u = i AK sqrt(q) (1 - rho)/(1 + rho).
cplx reflectionRiccati(const RootAndLogSlope& v, const F1<cplx, 4>& Y) {
  return (1.0 - Y(1) * Y(1)) * v.qq / 4.0 - 2.0 * RUNCOM.IAK * v.sq * Y(1);
}

}  // namespace

// DRP0: Y(1) = rho, the local reflection coefficient of the height-gain
// function, and Y(2) = d(rho)/dP0, for the integrator (only under RUNKT2's
// calling order). Both divide by q: the path, from just below the turning
// point to the ground, must not meet a zero of q.
cplx DRP0(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const RootAndLogSlope& v = drp0.values.forStage(I, X, rootAndLogSlopeAt);
  if (I == 1) return reflectionRiccati(v, Y);
  return -RUNCOM.IAK * (2.0 * v.sq * Y(2) + Y(1) / v.sq) -
         v.qq * ((1.0 - Y(1) * Y(1)) / (4.0 * v.sq * v.sq) + Y(1) * Y(2) / 2.0);
}

// DWKB: Y(1) = ln of the phase-integral form q^(-1/4) exp(-i AK int sqrt(q) dz)
// of the height-gain function, valid well above the turning point.
cplx DWKB(const int4& I, const cplx& X, const F1<cplx, 4>&) {
  const RootAndLogSlope& v = drp0.values.forStage(I, X, rootAndLogSlopeAt);
  return -RUNCOM.IAK * v.sq - v.qq / 4.0;
}

// DRLN: Y(1) = rho as in DRP0 and Y(2) = ln u, whose derivative is
// i AK sqrt(q) (1 - rho)/(1 + rho).
cplx DRLN(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const RootAndLogSlope& v = drp0.values.forStage(I, X, rootAndLogSlopeAt);
  if (I == 1) return reflectionRiccati(v, Y);
  return RUNCOM.IAK * v.sq * (1.0 - Y(1)) / (1.0 + Y(1));
}

}  // namespace terfld
