#include "support/airy.h"

#include <cmath>

namespace terfld::test {

// Ai = c1 f - c2 g with f = 1 + t^3/(2*3) + t^6/(2*3*5*6) + ... and
// g = t + t^4/(3*4) + t^7/(3*4*6*7) + ...; the terms of f, g, f', g' each
// follow from the previous one by a factor t^3 / (two integers).
AiryValues airy(const cplx& t) {
  const double c1 = 0.3550280538878172;  // Ai(0)
  const double c2 = 0.2588194037928068;  // -Ai'(0)
  const cplx t3 = t * t * t;
  cplx f(0.0, 0.0), g(0.0, 0.0), fp(0.0, 0.0), gp(0.0, 0.0);
  cplx fk(1.0, 0.0), gk = t, fpk = t * t / 2.0, gpk(1.0, 0.0);
  for (int k = 0; k < 200; ++k) {
    f += fk;
    g += gk;
    fp += fpk;
    gp += gpk;
    const double n = 3.0 * k;
    fk *= t3 / ((n + 2.0) * (n + 3.0));
    gk *= t3 / ((n + 3.0) * (n + 4.0));
    fpk *= t3 / ((n + 3.0) * (n + 5.0));
    gpk *= t3 / ((n + 1.0) * (n + 3.0));
    if (k > 3 && std::abs(fk) + std::abs(gk) + std::abs(fpk) + std::abs(gpk) < 1e-18) break;
  }
  return {c1 * f - c2 * g, c1 * fp - c2 * gp};
}

}  // namespace terfld::test
