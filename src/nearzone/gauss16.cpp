#include "nearzone/nearzone.h"

namespace terfld {

// The 16-point Gauss-Legendre rule on [-1, 1], held in single precision as
// the program has always held it: nodes in pairs (-x_k, +x_k), k = 1..8, each
// pair with the weight of x_k.
const GaussLegendre16 GAUSS16 = [] {
  constexpr double x[8] = {SGL(0.09501251F), SGL(0.2816035F), SGL(0.4580168F), SGL(0.6178762F),
                           SGL(0.7554044F),  SGL(0.8656312F), SGL(0.944575F),  SGL(0.9894009F)};
  constexpr double w[8] = {SGL(0.1894506F), SGL(0.1826034F), SGL(0.1691565F),  SGL(0.149596F),
                           SGL(0.124629F),  SGL(0.09515851F), SGL(0.06225352F), SGL(0.02715246F)};
  static_assert(SGL(0.09501251F) == 0.09501250833272934);
  static_assert(SGL(0.9894009F) == 0.9894009232521057);
  static_assert(SGL(0.1894506F) == 0.18945060670375824);
  static_assert(SGL(0.02715246F) == 0.02715246006846428);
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
