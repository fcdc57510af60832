#include "modes/modes.h"

namespace terfld {

// DZXI: how the root t = Y(1) of Ai'(t) = XI Ai(t) moves with the impedance
// parameter X = XI: dt/dXI = 1/(t - XI^2). Airy's equation Ai'' = t Ai gives
// it by differentiating the boundary condition.
cplx DZXI(const int4&, const cplx& X, const F1<cplx, 4>& Y) {
  return 1.0 / (Y(1) - X * X);
}

// DZRXI: the same root for a large impedance, followed in X = 1/XI, where it
// solves Ai(t) = X Ai'(t): dt/dX = 1/(1 - X^2 t), the denominator formed as
// 1 - (t X) X. At X = 0 the root is a zero of Ai.
cplx DZRXI(const int4&, const cplx& X, const F1<cplx, 4>& Y) {
  return 1.0 / (1.0 - (Y(1) * X) * X);
}

}  // namespace terfld
