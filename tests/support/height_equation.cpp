#include "support/height_equation.h"

#include <cmath>

#include "common/areas.h"
#include "modes/modes.h"

namespace terfld::test {

cplx profileRoot(const cplx& guess) {
  cplx z = guess;
  for (int iter = 0; iter < 60; ++iter) {
    QPROF(1, z);
    const cplx step = QDERIV.Q / QDERIV.Q1;
    z -= step;
    if (std::abs(step) <= 1e-13 * std::abs(z)) break;
  }
  return z;
}

}  // namespace terfld::test
