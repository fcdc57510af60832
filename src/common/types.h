// Numeric types of the program: complex pairs of doubles, 4-byte integers,
// single-precision literals widened on purpose, 1-based arrays with checked
// bounds, and the principal complex square root and logarithm.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace terfld {

using cplx = std::complex<double>;
using int4 = std::int32_t;

// A single-precision literal of the program used in double arithmetic:
// SGL(0.3F) is 0.30000001192092896, not 0.3.
constexpr double SGL(float x) { return x; }

[[noreturn]] inline void arrayBoundsFault(long index, long extent) {
  std::fprintf(stderr, "terfld: array index %ld outside 1..%ld\n", index, extent);
  std::abort();
}

// One-dimensional array indexed from 1, as the routines are written.
template <class T, int N>
struct F1 {
  std::array<T, N> a{};

  T& operator()(int i) {
    if (i < 1 || i > N) [[unlikely]] arrayBoundsFault(i, N);
    return a[i - 1];
  }
  const T& operator()(int i) const {
    if (i < 1 || i > N) [[unlikely]] arrayBoundsFault(i, N);
    return a[i - 1];
  }
  // Elements lo..hi as a view for the listing writer; empty when hi < lo.
  std::span<const T> span(int lo, int hi) const {
    if (hi < lo) return {};
    if (lo < 1 || hi > N) [[unlikely]] arrayBoundsFault(lo < 1 ? lo : hi, N);
    return std::span<const T>(a.data() + (lo - 1), static_cast<std::size_t>(hi - lo + 1));
  }
};

// The most modes the residue series sums: the mode arrays hold this many,
// the eigenvalue search finds as many as a ground's sums need up to it.
constexpr int MAXMOD = 100;

// Two-dimensional array indexed from 1, first index varying fastest.
template <class T, int N1, int N2>
struct F2 {
  std::array<T, N1 * N2> a{};

  T& operator()(int i, int j) {
    if (i < 1 || i > N1) [[unlikely]] arrayBoundsFault(i, N1);
    if (j < 1 || j > N2) [[unlikely]] arrayBoundsFault(j, N2);
    return a[(i - 1) + N1 * (j - 1)];
  }
  const T& operator()(int i, int j) const {
    if (i < 1 || i > N1) [[unlikely]] arrayBoundsFault(i, N1);
    if (j < 1 || j > N2) [[unlikely]] arrayBoundsFault(j, N2);
    return a[(i - 1) + N1 * (j - 1)];
  }
};

// Principal square root: real part not negative, and on the negative real
// axis the root with positive imaginary part. std::sqrt honours a negative
// zero imaginary part and would return the other branch there.
inline cplx principalSqrt(const cplx& z) {
  return std::sqrt(cplx(z.real(), z.imag() == 0.0 ? 0.0 : z.imag()));
}

// Principal logarithm: imaginary part in (-pi, pi], +pi on the negative real
// axis whatever the sign of a zero imaginary part.
inline cplx principalLog(const cplx& z) {
  return std::log(cplx(z.real(), z.imag() == 0.0 ? 0.0 : z.imag()));
}

// exp(z) with the bits of std::exp(z), without the cases of its complex
// routine: the C library forms a finite z with real part below 709 as
// exp(re) cos(im) + i exp(re) sin(im) (its sine and cosine of im from one
// sincos, which g++ makes of the two calls below; for |im| at most the
// smallest normal double it takes sin im = im and cos im = 1, as sin and
// cos give them there), and the mode sums take one for every term. Any
// other z goes to std::exp.
inline cplx complexExp(const cplx& z) {
  if (!(std::fabs(z.real()) < 709.0) || !std::isfinite(z.imag())) return std::exp(z);
  const double scale = std::exp(z.real());
  return {scale * std::cos(z.imag()), scale * std::sin(z.imag())};
}

}  // namespace terfld
