// Independent references for the near-zone tests: the Faddeeva function of
// libcerf, the Taylor coefficients of f = i sqrt(pi) w by Cauchy integrals,
// and the profile term q(z) written out from its definition.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

namespace nearzone_reference {

extern "C" double re_w_of_z(double x, double y);
extern "C" double im_w_of_z(double x, double y);

using cplx = std::complex<double>;

// w(z) = exp(-z^2) erfc(-iz) from libcerf (accurate to about 1e-13).
inline cplx faddeeva(const cplx& z) {
  return cplx(re_w_of_z(z.real(), z.imag()), im_w_of_z(z.real(), z.imag()));
}

// f(tau) = i sqrt(pi) w(tau).
inline cplx f(const cplx& tau) { return cplx(0.0, std::sqrt(std::numbers::pi)) * faddeeva(tau); }

// The coefficient of h^n in the Taylor series of f about tau, by the
// trapezoidal rule for the Cauchy integral on the circle |h| = r. f is
// entire, so with 128 points the rule is exact to rounding.
inline cplx taylorCoefficient(const cplx& tau, int n, double r = 1.0, int points = 128) {
  cplx sum(0.0, 0.0);
  for (int m = 0; m < points; ++m) {
    const cplx h = std::polar(r, 2.0 * std::numbers::pi * m / points);
    sum += f(tau + h) * std::pow(h, -n);
  }
  return sum / static_cast<double>(points);
}

// J(K) in the program's numbering: J(1) = 1, J(K) = coefficient of h^(K-2).
inline cplx taylorJ(const cplx& tau, int K) {
  return K == 1 ? cplx(1.0, 0.0) : taylorCoefficient(tau, K - 2);
}

}  // namespace nearzone_reference
