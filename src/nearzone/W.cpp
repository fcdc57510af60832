#include <cmath>
#include <numbers>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "nearzone/nearzone.h"

namespace terfld {

namespace {

const Layout W_1599_1627{
    R"L((1X, I3, 3(3X, "(", E14.7, ",", E14.7, ")"), " W(Z)-1599,1627"))L"};
const Layout W_1603_1630{R"L((" NO CONVERGENCE IN W", " W(Z)-1603,1630"))L"};
const Layout W_1608_1634{R"L((" W=(", E14.7, ",", E14.7, ")", " W(Z)-1608,1634"))L"};

constexpr int4 maxTerms = 40;

// 1/sqrt(pi) and 2/sqrt(pi) at full precision: the near-zone field over a
// good conductor is a difference of terms nearly equal to 1, and seven digits
// of these constants would leave an error larger than the field itself.
constexpr double kInvSqrtPi = std::numbers::inv_sqrtpi;
constexpr double kTwoOverSqrtPi = 2.0 * std::numbers::inv_sqrtpi;

// Two successive estimates of w agree: their relative squared difference
// CABSQ(1 - PREV/w) is below the tolerance of the branch.
bool settled(const cplx& PREV, const cplx& w, const double& tolerance) {
  return changeBelow(PREV, w, tolerance);
}

// Forty terms without agreement: the message goes out at every print level,
// and the program ends.
[[noreturn]] void noConvergence() {
  WRITE(W_1603_1630);
  stopProgram("NO CONVERGENCE IN W (W(Z)-1603,1630)");
}

// The asymptotic expansion (i/(sqrt(pi) z)) sum (2n-1)!!/(2z^2)^n of the
// upper half plane, taken for -Z when Z lies below the real axis. After
// every term the rest of the series is estimated: geometrically while
// Z2 - N - 1/2 is far from zero, otherwise by a terminant that stays finite
// where Z2 is close to N + 1/2. Near the real axis (|XY| < 0.25 with
// |X| > |Y|) the exponentially small part exp(-Z2) is added; below the axis
// w(Z) = 2 exp(-Z2) - w(-Z) gives the result.
cplx asymptoticBranch(const cplx& Z, const cplx& Z2, const bool BIG) {
  const double X = Z.real();
  const double Y = Z.imag();
  cplx ZI = 1.0 / Z;
  if (Y < 0.0) ZI = -ZI;
  const cplx ZI2 = ZI * ZI;
  cplx TERM = ZI * cplx(0.0, kInvSqrtPi);
  cplx SUM = TERM;
  cplx PREV = SUM;
  cplx w;
  for (int4 N = 1;; ++N) {
    if (N > maxTerms) noConvergence();
    const double n = N;
    TERM = TERM * ZI2 * (n - 0.5);
    SUM = SUM + TERM;
    const cplx Q = 1.0 / (Z2 - n - 0.5);
    if ((2.0 * n + 1.0) * CABSQ(Q) <= 0.4) {
      w = SUM + TERM * (n + 0.5) * Q * (1.0 + Z2 * Q * Q);
    } else {
      w = SUM + TERM * (Z2 * ((Z2 - n - 0.5) / (n + 0.5) +
                              cplx(0.0, kInvSqrtPi) / std::sqrt(2.0 * n + 1.0)) -
                        1.0);
    }
    if (settled(PREV, w, 1.0E-10)) break;
    PREV = w;
  }
  if (BIG && std::abs(X * Y) < 0.25) w = w + complexExp(-Z2);
  if (Y < 0.0) w = 2.0 * complexExp(-Z2) - w;
  return w;
}

// The power series about zero, each with an estimate of its remainder once
// N >= R2 + 2, where the terms decrease steadily. When |X| <= |Y| it is the
// series of Dawson's integral, SUM -> (2i/sqrt(pi)) exp(-z^2) int_0^z
// exp(t^2) dt, whose terms stay moderate there; when |X| > |Y| it is the
// series of the integral itself, SUM -> (2i/sqrt(pi)) int_0^z exp(t^2) dt.
// Every step is printed at print level 2 and above.
cplx seriesBranch(const cplx& Z, const cplx& Z2, const double R2, const bool BIG) {
  static_assert(SGL(1.0E-10F) == 1.000000013351432E-10);
  cplx TERM = Z * cplx(0.0, kTwoOverSqrtPi);
  cplx SUM = TERM;
  cplx w = SUM;
  cplx PREV = SUM;
  for (int4 N = 1;; ++N) {
    if (N > maxTerms) noConvergence();
    const double n = N;
    if (!BIG) {
      TERM = -TERM * Z2 / (n + 0.5);
      SUM = SUM + TERM;
      w = SUM;
      if (n >= R2 + 2.0) {
        const cplx Q = 1.0 / (Z2 + n + 1.5);
        w = w - (Z2 * TERM * Q) * (1.0 + Z2 * Q * Q);
      }
    } else {
      const double ratio = (n - 0.5) / ((n + 0.5) * n);
      TERM = ratio * Z2 * TERM;
      SUM = SUM + TERM;
      w = SUM;
      if (n >= R2 + 2.0) {
        const cplx Q = Z2 / (n + 1.0 - Z2);
        w = w + TERM * (Q * (1.0 - Q * Q / (n + 1.0)) - 1.0 / (n + 1.0));
      }
    }
    if (RUNCOM.IDEBUG >= 2) WRITE(W_1599_1627, N, TERM, SUM, w);
    if (settled(PREV, w, SGL(1.0E-10F))) break;
    PREV = w;
  }
  if (!BIG) return w + complexExp(-Z2);
  return (w + 1.0) * complexExp(-Z2);
}

// The asymptotic expansion is used outside the region bounded by three
// lines in |X|, |Y| (roughly |z| above 3 to 4, or |Y| above 2.5).
bool farFromOrigin(const double X, const double Y) {
  const double ax = std::abs(X);
  const double ay = std::abs(Y);
  return 0.238 * ax + 0.269 * ay > 1.0 || 0.3225 * ax - 0.37 * ay > 1.0 ||
         0.09 * ax + 0.4 * ay > 1.0;
}

}  // namespace

// W: the complex error function w(z) = exp(-z^2) erfc(-iz) of any complex
// Z, in double precision. Far from the origin an asymptotic expansion in
// 1/z^2 is summed, near it one of two power series; both are improved by
// remainder estimates and iterated until two successive estimates agree to
// a relative squared difference of 1.0E-10 (single-precision 1.0E-10 in the
// series). w(0) is exactly (1, 0). Accuracy: 2/sqrt(pi) and 1/sqrt(pi) are
// held at full precision (at seven digits they cost 1.5e-7, more than the
// whole near-zone field over sea in horizontal polarisation, where
// 1 + i sqrt(pi) TAUP w(TAUP) nearly cancels); the series stop with the
// part w - exp(-z^2) good to about 1e-5, which near the imaginary axis below 2.5i is hundreds
// of times |w| (6.8e-3 relative at 2.454i); the remainder estimate of the
// series for |X| > |Y| can settle early (1.5e-3 at z = 2.73); elsewhere w is
// good to 1e-7 .. 1e-5. Forty terms without agreement (a NaN, or |z| so
// large that Z2 overflows) end the program. At print level 2 the result is
// printed at the end of every call.
cplx W(const cplx& Z) {
  const double X = Z.real();
  const double Y = Z.imag();
  const cplx Z2 = Z * Z;
  const double R2 = X * X + Y * Y;
  const bool BIG = std::abs(X) > std::abs(Y);
  cplx w(1.0, 0.0);
  if (farFromOrigin(X, Y)) {
    w = asymptoticBranch(Z, Z2, BIG);
  } else if (R2 != 0.0) {
    w = seriesBranch(Z, Z2, R2, BIG);
  }
  if (RUNCOM.IDEBUG >= 2) WRITE(W_1608_1634, w);
  return w;
}

}  // namespace terfld
