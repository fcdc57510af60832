// Independent references for the near-zone tests: the Faddeeva function of
// libcerf, the Taylor coefficients of f = i sqrt(pi) w by Cauchy integrals,
// and the profile term q(z) written out from its definition.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "common/types.h"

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

// exp(x) - 1 without loss for small complex x.
inline cplx expMinus1(const cplx& x) {
  if (std::abs(x) > 0.5) return std::exp(x) - 1.0;
  cplx term = x, sum = x;
  for (int n = 2; n < 30; ++n) {
    term *= x / static_cast<double>(n);
    sum += term;
  }
  return sum;
}

// The profile term of mode 1 with P0(1) = 0, written out from its
// definition: q(z) = n^2(z) exp(2z/a) - (1 + DEL) with n^2 - 1 =
// DEL exp(-2 SC (exp(z/a) - 1)), 1/a = 1.57E-7 per metre; arranged as
// (exp(2z/a) - 1)(1 + DEL E2) + DEL (E2 - 1) so that nothing cancels.
inline cplx profile(const cplx& z, double DEL, double SC) {
  const cplx x1 = expMinus1(z * 1.57E-7);
  const cplx x2 = expMinus1(-2.0 * SC * x1);
  const cplx twice = expMinus1(z * 3.14E-7);
  return twice * (1.0 + DEL * (1.0 + x2)) + DEL * x2;
}

// The K-th height derivative of q at the ground by the Cauchy integral on
// a circle of 1000 m (q is entire and varies on the scale of kilometres;
// 64 points leave no aliasing).
inline cplx profileDerivativeAtGround(int K, double DEL, double SC) {
  const double r = 1000.0;
  const int points = 64;
  cplx sum(0.0, 0.0);
  for (int m = 0; m < points; ++m) {
    const double theta = 2.0 * std::numbers::pi * m / points;
    sum += profile(std::polar(r, theta), DEL, SC) * std::polar(1.0, -K * theta);
  }
  return sum / static_cast<double>(points) * std::tgamma(K + 1.0) / std::pow(r, K);
}

// The ground terms of the surface wave, A(K) = 3125000 (1250/(i AK))^K
// q^(K)(0), K = 1..4 (index 0 unused).
inline std::array<cplx, 5> groundTerms(double AK, double DEL, double SC) {
  std::array<cplx, 5> A{};
  for (int K = 1; K <= 4; ++K) {
    A[K] = 3125000.0 * std::pow(1250.0 / cplx(0.0, AK), K) * profileDerivativeAtGround(K, DEL, SC);
  }
  return A;
}

// The reference table for X and Y: J values at Y from Cauchy integrals;
// the tails for |h| < 1 summed as Taylor series about Y up to h^58, for
// larger |h| (where that sum would lose its digits) peeled off f(X) as
// (f(X) - sum of the first i - 1 terms) / h^(i-1); the combinations as
// defined.
inline terfld::F2<cplx, 4, 7> referenceJRP(const cplx& X, const cplx& Y) {
  const cplx h = X - Y;
  terfld::F1<cplx, 60> JY;
  for (int K = 1; K <= 60; ++K) JY(K) = taylorJ(Y, K);
  terfld::F2<cplx, 4, 7> R;
  for (int i = 1; i <= 7; ++i) R(1, i) = JY(i);
  for (int i = 1; i <= 6; ++i) {
    cplx tail(0.0, 0.0);
    if (std::abs(h) < 1.0) {
      for (int K = 60; K >= i + 1; --K) tail = tail * h + JY(K);
    } else {
      tail = f(X);
      for (int K = 2; K <= i; ++K) tail -= JY(K) * std::pow(h, K - 2);
      tail /= std::pow(h, i - 1);
    }
    R(2, i) = tail;
  }
  R(2, 7) = 1.0 + h * f(X);
  for (int i = 2; i <= 5; ++i) {
    R(3, i) = -2.0 * R(2, i - 1) - 2.0 * Y * R(2, i) - static_cast<double>(i - 1) * R(2, i + 1);
  }
  R(4, 4) = -R(3, 3) - Y * R(3, 4) - 1.5 * R(3, 5);
  return R;
}

}  // namespace nearzone_reference
