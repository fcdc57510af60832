#include <array>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "nearzone/nearzone.h"

namespace terfld {

namespace {

const Layout JCALC_1669_1692{R"L((" A=", 8E15.7, /, (3X, 8E15.7), " JCALC-1669,1692"))L"};
const Layout JCALC_1671{R"L((" B=", 8E15.7, /, (3X, 8E15.7), " JCALC-1671"))L"};
const Layout JCALC_1696{
    R"L((" TAU=(", E14.7, ",", E14.7, ")   J=", 6E15.7, /, (11X, 8E15.7), /, " JCALC-1696"))L"};

// sqrt(pi) at full precision: J(2) = i sqrt(pi) w(TAU) enters the surface
// wave as 1 + h J(2), where the two parts nearly cancel for a large
// numerical distance; seven digits left an error of 1.26e-7 in the field.
constexpr double sqrtPi = 1.7724538509055160273;

// Below this squared modulus of 1 + B(N)/A(N) the upward recurrence has
// cancelled away most digits of J(N).
constexpr double cancellation = SGL(1.0E-5F);
static_assert(cancellation == 9.999999747378752E-06);

// The backward recurrence starts at this index whatever N is wanted.
constexpr int4 backwardStart = 34;

// The factor 1 / (1 - K/2) of the recurrence for K = 3..17, the same
// division as at every step, made once.
constexpr std::array<double, 18> kRecurrenceFactor = [] {
  std::array<double, 18> g{};
  for (int K = 3; K <= 17; ++K) g[static_cast<std::size_t>(K)] = 1.0 / (1.0 - 0.5 * K);
  return g;
}();
static_assert(kRecurrenceFactor[3] == -2.0 && kRecurrenceFactor[4] == -1.0 &&
              kRecurrenceFactor[6] == -0.5);

// Miller's backward recurrence for the minimal solution with J(1) = 1, in
// the scaled form V(K) = J(K) V(1) TAU^(K-1), from V(34) = 0, V(33) = 1;
// J(3..N) are left in J. At print level 2 the normalised V(1..N) are
// printed under the label " A=".
void backwardRecurrence(const int4& N, const cplx& TAU, F1<cplx, 17>& J) {
  F1<cplx, backwardStart> V;
  V(backwardStart) = cplx(0.0, 0.0);
  V(backwardStart - 1) = cplx(1.0, 0.0);
  const cplx H = 0.5 / (TAU * TAU);
  for (int4 M = backwardStart - 2; M >= 1; --M) {
    V(M) = -V(M + 1) - static_cast<double>(M) * (H * V(M + 2));
  }
  cplx S = 1.0 / V(1);
  const cplx R = 1.0 / TAU;
  for (int4 K = 2; K <= N; ++K) {
    S = S * R;
    V(K) = V(K) * S;
  }
  V(1) = cplx(1.0, 0.0);
  if (RUNCOM.IDEBUG == 2) WRITE(JCALC_1669_1692, V.span(1, N));
  for (int4 K = 3; K <= N; ++K) J(K) = V(K);
}

// The recurrence (1 - K/2) J(K) = TAU J(K-1) + J(K-2) run upward as the sum
// of two solutions, A from (1, 0) and B from (0, J(2)): J(3..N) become
// A(K) + B(K), AN and BN are A(N) and B(N), and the whole rows go to A and
// B when the print asks for them.
void upwardRecurrence(const int4& N, const cplx& TAU, F1<cplx, 17>& J, cplx& AN, cplx& BN,
                      F1<cplx, 17>* A, F1<cplx, 17>* B) {
  cplx a2(1.0, 0.0), a1(0.0, 0.0);  // A(K-2), A(K-1)
  cplx b2(0.0, 0.0), b1 = J(2);     // B(K-2), B(K-1)
  if (A != nullptr) {
    (*A)(1) = a2;
    (*A)(2) = a1;
    (*B)(1) = b2;
    (*B)(2) = b1;
  }
  for (int4 K = 3; K <= N; ++K) {
    const double g = kRecurrenceFactor[static_cast<std::size_t>(K)];
    const cplx a = (TAU * a1 + a2) * g;
    const cplx b = (TAU * b1 + b2) * g;
    if (A != nullptr) {
      (*A)(K) = a;
      (*B)(K) = b;
    }
    J(K) = a + b;
    a2 = a1;
    a1 = a;
    b2 = b1;
    b1 = b;
  }
  AN = a1;
  BN = b1;
}

}  // namespace

// JCALC: J(1..N), 2 <= N <= 17, at the complex argument TAU: the Taylor
// coefficients of f(tau) = i sqrt(pi) w(tau) about TAU, J(1) = 1, J(2) =
// f(TAU), J(K) = f^(K-2)(TAU)/(K-2)!. From J(1), J(2) the recurrence
// (1 - K/2) J(K) = TAU J(K-1) + J(K-2), which f' = -2 tau f - 2 implies, is
// run upward as the sum of two solutions A (from 1, 0) and B (from 0, J(2)).
// When B(N) nearly cancels A(N) the wanted solution is the minimal one, lost
// upward, and is taken from Miller's backward recurrence instead. Both ways
// give the J values to about 1e-6 of the largest of them where Im TAU is
// near 1 or more; the backward start at 34 leaves more (1e-4 at TAU =
// -0.7 + 0.7i) as Im TAU falls, and on the real axis, where both solutions
// grow alike, the backward way has nothing to converge to. At print level
// 2 the solutions of the recurrence and the result are printed.
void JCALC(const int4& N, const cplx& TAU, F1<cplx, 17>& J) {
  J(1) = cplx(1.0, 0.0);
  J(2) = W(TAU) * cplx(0.0, sqrtPi);
  if (N != 2) {
    cplx AN, BN;
    if (RUNCOM.IDEBUG == 2) {
      F1<cplx, 17> A, B;
      upwardRecurrence(N, TAU, J, AN, BN, &A, &B);
      WRITE(JCALC_1669_1692, A.span(1, N));
      WRITE(JCALC_1671, B.span(1, N));
    } else {
      upwardRecurrence(N, TAU, J, AN, BN, nullptr, nullptr);
    }
    // CABSQ(B(N) / A(N) + 1) >= cancellation: the sum keeps its digits.
    const int side = squaredQuotientSide(AN + BN, AN, cancellation);
    if (!(side != 0 ? side > 0 : CABSQ(BN / AN + 1.0) >= cancellation)) backwardRecurrence(N, TAU, J);
  }
  if (RUNCOM.IDEBUG == 2) WRITE(JCALC_1696, TAU, J.span(1, N));
}

}  // namespace terfld
