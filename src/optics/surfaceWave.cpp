#include <array>
#include <cmath>
#include <numbers>

#include "optics/optics.h"

namespace terfld {

namespace {

// Beyond this modulus of z the continued fraction takes over from the
// rational form: thirty of its levels meet w(z) to 1E-14 there.
constexpr double kFractionFrom = 8.0;
constexpr int kFractionLevels = 30;
constexpr double kSqrtPi = 1.7724538509055160273;

// The tail t of Laplace's continued fraction of w in the upper half plane,
// w(z) = (i/sqrt(pi)) / (z - t), t = (1/2) / (z - 1 / (z - (3/2) / (z - ...))),
// evaluated from its last level up.
cplx fractionTail(const cplx& z) {
  cplx t(0.0, 0.0);
  for (int k = kFractionLevels; k >= 1; --k) t = (0.5 * k) / (z - t);
  return t;
}

// Weideman's rational form of w for Im z >= 0: with L = 2^(-1/4) sqrt(N)
// and Z = (L + iz) / (L - iz),
//   w(z) = 2 p(Z) / (L - iz)^2 + 1 / (sqrt(pi) (L - iz)),
// p the polynomial of degree N - 1 whose coefficients are the cosine
// coefficients of exp(-t^2) (L^2 + t^2) at t = L tan(theta / 2), found
// once by the trapezoidal rule over 4N - 1 angles. N = 40 meets w(z) to
// 1.2E-14 (relative) for |z| below 8.5.
class RationalW {
 public:
  RationalW() {
    constexpr int M = 2 * N;
    for (int n = 1; n <= N; ++n) {
      double sum = 0.0;
      for (int k = -M + 1; k <= M - 1; ++k) {
        const double theta = k * std::numbers::pi / M;
        const double t = L * std::tan(theta / 2.0);
        sum += std::exp(-t * t) * (L * L + t * t) * std::cos(n * theta);
      }
      a_[n] = sum / (2.0 * M);
    }
  }
  cplx operator()(const cplx& z) const {
    const cplx iz(-z.imag(), z.real());
    const cplx Z = (L + iz) / (L - iz);
    cplx p(0.0, 0.0);
    for (int n = N; n >= 1; --n) p = p * Z + a_[n];
    return 2.0 * p / ((L - iz) * (L - iz)) + std::numbers::inv_sqrtpi / (L - iz);
  }

 private:
  static constexpr int N = 40;
  const double L = std::sqrt(N / std::numbers::sqrt2);
  std::array<double, N + 1> a_{};
};

const RationalW rationalW;

}  // namespace

// The Faddeeva function w(z) = exp(-z^2) erfc(-iz): in the upper half
// plane the rational form near the origin and the continued fraction
// beyond |z| = 8, both within 1.2E-14 of w (relative); below the real axis
// through w(z) = 2 exp(-z^2) - w(-z), which is as exact as exp(-z^2) where
// that term dominates.
cplx faddeeva(const cplx& z) {
  if (z.imag() < 0.0) return 2.0 * std::exp(-z * z) - faddeeva(-z);
  if (std::abs(z) >= kFractionFrom)
    return cplx(0.0, std::numbers::inv_sqrtpi) / (z - fractionTail(z));
  return rationalW(z);
}

// The attenuation function of the surface wave at the numerical distance w,
// F(w) = 1 - i sqrt(pi w) exp(-w) erfc(i sqrt w) = 1 + i sqrt(pi) z w(z),
// z = -sqrt(w), for a wave exp(i (omega t - k r)). Far out (|z| from 8, z
// in the upper half plane, where F falls as -1/(2w)) the continued fraction
// gives F = t / (t - z) without the cancellation of 1 against nearly 1.
cplx surfaceWaveFactor(const cplx& w) {
  const cplx z = -principalSqrt(w);
  if (z.imag() >= 0.0 && std::abs(z) >= kFractionFrom) {
    const cplx t = fractionTail(z);
    return t / (t - z);
  }
  return 1.0 + cplx(0.0, kSqrtPi) * z * faddeeva(z);
}

}  // namespace terfld
