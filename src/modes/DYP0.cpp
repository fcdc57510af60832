#include "common/areas.h"
#include "modes/modes.h"
#include "modes/stageStore.h"

namespace terfld {

namespace {

struct DYP0_SAVE {            // shared by DYP0 and DYLN, hence one file
  StageStore<cplx> q;         // q at the five points of the double step
};
thread_local DYP0_SAVE dyp0;  // per thread, like the shared areas

cplx profileAt(const cplx& Z) {
  QPROFAfresh(0, Z);
  return QDERIV.Q;
}

// d(u'/u)/dz of the height equation in Riccati form, at the stage's point.
cplx riccati(const cplx& q, const F1<cplx, 4>& Y) { return -RUNCOM.AK2 * q - Y(1) * Y(1); }

}  // namespace

// DYP0: the height equation u'' + AK2 q u = 0 in Riccati form for the
// integrator, Y(1) = u'/u, with its eigenvalue derivative Y(2) = dY(1)/dP0
// (q grows by dP0 at every height): Y(1)' = -AK2 q - Y(1)^2,
// Y(2)' = -AK2 - 2 Y(2) Y(1). Only under RUNKT2's calling order.
cplx DYP0(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const cplx& q = dyp0.q.forStage(I, X, profileAt);
  if (I == 1) return riccati(q, Y);
  return -RUNCOM.AK2 - 2.0 * Y(2) * Y(1);
}

// DYLN: Y(1) = u'/u as in DYP0 and Y(2) = ln u, whose derivative is Y(1).
cplx DYLN(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const cplx& q = dyp0.q.forStage(I, X, profileAt);
  if (I == 1) return riccati(q, Y);
  return Y(1);
}

}  // namespace terfld
