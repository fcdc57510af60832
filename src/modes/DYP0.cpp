#include "common/areas.h"
#include "modes/integrator.h"
#include "modes/modes.h"
#include "modes/stageStore.h"

namespace terfld {

namespace {

struct DYP0_SAVE {            // shared by DYP0 and DYLN, hence one file
  StageStore<cplx> restoring;  // -AK2 q at the five points of the double step
};
thread_local DYP0_SAVE dyp0;  // per thread, like the shared areas

constexpr auto restoringTermAt = [](const cplx& Z) -> cplx {
  QPROFAfresh(0, Z);
  return -RUNCOM.AK2 * QDERIV.Q;
};

// d(u'/u)/dz of the height equation in Riccati form, from -AK2 q at the
// stage's point.
cplx riccati(const cplx& restoring, const F1<cplx, 4>& Y) { return restoring - Y(1) * Y(1); }

cplx eigenvalueSlope(const F1<cplx, 4>& Y) { return -RUNCOM.AK2 - 2.0 * Y(2) * Y(1); }

// Both components of DYP0 and of DYLN at one stage.
constexpr auto dyp0Stage = [](const cplx& X, const F1<cplx, 4>& Y, F1<cplx, 4>& DY) {
  DY(1) = riccati(dyp0.restoring.forStage(1, X, restoringTermAt), Y);
  DY(2) = eigenvalueSlope(Y);
};

constexpr auto dylnStage = [](const cplx& X, const F1<cplx, 4>& Y, F1<cplx, 4>& DY) {
  DY(1) = riccati(dyp0.restoring.forStage(1, X, restoringTermAt), Y);
  DY(2) = Y(1);
};

}  // namespace

// DYP0: the height equation u'' + AK2 q u = 0 in Riccati form for the
// integrator, Y(1) = u'/u, with its eigenvalue derivative Y(2) = dY(1)/dP0
// (q grows by dP0 at every height): Y(1)' = -AK2 q - Y(1)^2,
// Y(2)' = -AK2 - 2 Y(2) Y(1). Only under RUNKT2's calling order.
cplx DYP0(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const cplx& restoring = dyp0.restoring.forStage(I, X, restoringTermAt);
  if (I == 1) return riccati(restoring, Y);
  return eigenvalueSlope(Y);
}

// DYLN: Y(1) = u'/u as in DYP0 and Y(2) = ln u, whose derivative is Y(1).
cplx DYLN(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const cplx& restoring = dyp0.restoring.forStage(I, X, restoringTermAt);
  if (I == 1) return riccati(restoring, Y);
  return Y(1);
}

namespace integrator {

const Integration DYP0_INTEGRATION = integrateStages<dyp0Stage, 2>;
const Integration DYLN_INTEGRATION = integrateStages<dylnStage, 2>;

}  // namespace integrator

}  // namespace terfld
