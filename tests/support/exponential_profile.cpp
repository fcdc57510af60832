/*
 * Evaluates the closed-form ray integrals in layers: the height gives q, its root on the chosen
 * branch gives w, and w enters the antiderivative, which is scaled by the coefficient of the kind.
 */
#include "support/exponential_profile.h"

#include <cmath>

namespace terfld::test {

namespace {
constexpr double c = 1.57E-7;
}  // namespace

// expm1(x) cos y - 2 sin^2(y/2) + i exp(x) sin y.
cplx expm1Complex(const cplx& z) {
  const double x = z.real(), y = z.imag();
  // Writing cos y - 1 as -2 sin^2(y/2) avoids subtracting nearly equal numbers for small y.
  const double s = std::sin(y / 2.0);
  return {std::expm1(x) * std::cos(y) - 2.0 * s * s, std::exp(x) * std::sin(y)};
}

cplx refractionFreeQ(const cplx& P, const cplx& z) { return expm1Complex(2.0 * c * z) + P; }

cplx rootS(const cplx& q) {
  cplx r = std::sqrt(q);  // argument in (-pi/2, pi/2]
  // For q = -1 - i the principal root has argument -3pi/8, so it is negated to 5pi/8.
  if (std::arg(r) <= -M_PI / 4.0) r = -r;
  return r;
}

cplx kindCoefficient(int K, double AK) {
  const cplx iAK(0.0, AK);
  // Any K other than 1 or 2 is treated as kind 3.
  return K == 1 ? iAK : K == 2 ? iAK / 2.0 : -iAK / 4.0;
}

cplx antiderivative(int K, const cplx& P, const cplx& z) {
  const cplx A = P - 1.0;
  const cplx rootA = std::sqrt(A);
  const cplx w = rootS(refractionFreeQ(P, z));
  const cplx t = std::atanh(w / rootA);
  if (K == 1) return (w - rootA * t) / c;
  if (K == 2) return -t / (c * rootA);
  return (1.0 / w - t / rootA) / (c * A);
}

cplx segmentIntegral(int K, const cplx& P, const cplx& za, const cplx& zb, double AK) {
  return kindCoefficient(K, AK) * (antiderivative(K, P, zb) - antiderivative(K, P, za));
}

cplx fromTurningPoint(int K, const cplx& P, const cplx& z, double AK) {
  return kindCoefficient(K, AK) * antiderivative(K, P, z);
}

cplx refractionFreeTurningPoint(const cplx& P) { return std::log(1.0 - P) / (2.0 * c); }

}  // namespace terfld::test
