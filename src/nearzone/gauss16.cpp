#include "nearzone/nearzone.h"

namespace terfld {

// The 16-point Gauss-Legendre rule on [-1, 1] at full double precision:
// nodes in pairs (-x_k, +x_k), k = 1..8, each pair with the weight of x_k.
// It integrates polynomials up to degree 31 exactly.
const GaussLegendre16 GAUSS16 = [] {
  constexpr double x[8] = {0.09501250983763744019, 0.28160355077925891323, 0.45801677765722738634,
                           0.61787624440264374845, 0.75540440835500303390, 0.86563120238783174388,
                           0.94457502307323257608, 0.98940093499164993260};
  constexpr double w[8] = {0.18945061045506849629, 0.18260341504492358887, 0.16915651939500253819,
                           0.14959598881657673208, 0.12462897125553387205, 0.09515851168249278481,
                           0.06225352393864789286, 0.02715245941175409485};
  GaussLegendre16 g;
  for (int k = 1; k <= 8; ++k) {
    g.X(2 * k - 1) = -x[k - 1];
    g.X(2 * k) = x[k - 1];
    g.W(2 * k - 1) = w[k - 1];
    g.W(2 * k) = w[k - 1];
  }
  return g;
}();

}  // namespace terfld
