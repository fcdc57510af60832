// The profile values that a height-equation routine of the integrator keeps
// for one double step of RUNKT2: within a double step from X with single
// step H the twelve stages of the three RK4 calls fall on the five points
// P_k = X + (k - 1) H/2, so the profile is evaluated there once and re-used.
#pragma once

#include "common/areas.h"
#include "common/types.h"

namespace terfld {

template <class Point>
struct StageStore {
  int4 stage = 1;  // 1..12 within a double step; back to 1 after every attempt
  int4 point = 1;  // point of the current stage, chosen at I = 1, re-used at I = 2
  F1<Point, 5> at;  // the values at P_1..P_5; refreshed at stage 1

  // The stored values for component I of the stage now due; at stage 1 the
  // store is refreshed first by the fate of the previous attempt (LSTEP),
  // with X the start of the attempt and H = HSTEP. After an accepted attempt
  // its end point is the new start; after a rejection (H halved) the old P_2
  // and P_3 are the new P_3 and P_5 and the 2H step is not repeated, so the
  // stages resume at 5; -1 (a new integration, or a step that is not an
  // exact halving) evaluates all five points.
  template <class Evaluate>
  const Point& forStage(const int4& I, const cplx& X, Evaluate evaluate) {
    if (I != 1) return at(point);
    if (stage == 1) refresh(X, evaluate);
    static constexpr int4 POINT_OF_STAGE[12] = {1, 3, 3, 5, 1, 2, 2, 3, 3, 4, 4, 5};
    point = POINT_OF_STAGE[stage - 1];
    stage = stage == 12 ? 1 : stage + 1;
    return at(point);
  }

 private:
  template <class Evaluate>
  void refresh(const cplx& X, Evaluate evaluate) {
    const cplx H = RKSTEP.HSTEP;
    if (RKSTEP.LSTEP == 1) {
      at(5) = at(3);
      at(3) = at(2);
      at(2) = evaluate(X + H / 2.0);
      at(4) = evaluate(X + 3.0 * H / 2.0);
      stage = 5;
      return;
    }
    at(1) = RKSTEP.LSTEP == 0 ? at(5) : evaluate(X);
    for (int k = 1; k <= 4; ++k) at(k + 1) = evaluate(X + static_cast<double>(k) * H / 2.0);
  }
};

}  // namespace terfld
