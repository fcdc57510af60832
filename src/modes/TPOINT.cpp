#include <cmath>
#include <numbers>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"

namespace terfld {

namespace {

const Layout TPOINT_505{R"L((" YR HAS NOT CONVERGED", " TPOINT-505"))L"};
const Layout TPOINT_528{
    R"L((" TERM=(", E14.7, ",", E14.7, ")   H1(", I1, ")=(", E14.7, ",", E14.7, ")", " TPOINT-528"))L"};

constexpr double PI = std::numbers::pi;

// Strongly trapped mode (re P0 >= 0.01): the turning point lies far below
// the ground, where q ~ re P0 - DEL + 2y + DEL exp(-2 SC y) in y = H1/a.
// A fixed-point iteration on the real part YR balances the modulus of the
// refractivity term against the rest; the imaginary part follows from the
// phase W of the balance. Fatal when YR has not settled in 9 passes.
cplx trappedGuess(const double& DEL, const double& SC, const cplx& P0) {
  const double P = P0.real();
  const double PIM = P0.imag();
  double YR = (DEL - P / 2.0) / (1.0 + SC * DEL);
  double W = 0.0;
  bool converged = false;
  for (int pass = 1; pass <= 9 && !converged; ++pass) {
    const double A = P - DEL + 2.0 * YR;
    const double EX = 2.0 * SC * YR > -20.0 ? std::exp(2.0 * SC * YR) : 0.0;
    W = (SC * PIM + PI) / (SC + EX / DEL);
    const double YRNEW = -std::log((A * A + W * W) / (DEL * DEL)) / (4.0 * SC);
    converged = std::fabs(1.0 - YR / YRNEW) < 0.001;
    YR = YRNEW;
  }
  if (!converged) {
    if (RUNCOM.IDEBUG >= 1) WRITE(TPOINT_505);
    stopProgram("YR HAS NOT CONVERGED (TPOINT-505)");
  }
  return 6370000.0 * cplx(YR, -((W - PIM) / 2.0));
}

// Mode near the minimum of the modified index (0.001 <= re P0 < 0.01):
// the root of the quadratic expansion of q about the height of the minimum,
// L * 3185000/SC with L = ln(SC DEL).
cplx minimumGuess(const double& DEL, const double& SC, const cplx& P0) {
  const double L = std::log(SC * DEL);
  cplx w = (SC * DEL - L - 1.0) - SC * P0;
  w = cplx(0.0, 1.0) * w;
  w = principalSqrt(w);
  w = w * cplx(1.0, -1.0);
  w = w + L;
  return w * (3185000.0 / SC);
}

}  // namespace

// TPOINT: the turning point H1(M) of mode M, the complex height (m) at which
// the profile term q vanishes for the eigenvalue P0(M). The first guess
// depends on re P0(M): below 0.001 (modes not trapped) the root of the
// straight-line profile P0 + 2z/a; from 0.001 to 0.01 the root of the
// quadratic expansion about the minimum of the modified index; from 0.01 on
// the balance of the refractivity term far below the ground. The last two
// model the refractivity term and take ln(SC DEL) and 1/DEL: without an
// atmosphere (DEL = 0, or a negative DEL) they have nothing to model and
// would give no number, so the straight-line guess serves there, for every
// P0; the profile is then exp(2z/a) - 1 + P0, whose root it finds. Up to 9 Newton
// steps on q follow, ended when the squared relative step is below 1.0E-11.
// Otherwise the last step is reported (IDEBUG >= 1) and the iterate is kept
// if its squared relative step is below 1.0E-6; beyond that the program
// ends. M must be RUNCOM.M, the mode whose q QPROF evaluates.
void TPOINT(const double& DEL, const double& SC, const int4& M, const F1<cplx, MAXMOD>& P0,
            F1<cplx, MAXMOD>& H1) {
  const double P = P0(M).real();
  if (P < 0.001 || DEL <= 0.0)
    H1(M) = -3185000.0 * P0(M);
  else if (P < 0.01)
    H1(M) = minimumGuess(DEL, SC, P0(M));
  else
    H1(M) = trappedGuess(DEL, SC, P0(M));

  cplx TERM;
  double change = 0.0;
  for (int step = 1; step <= 9; ++step) {
    QPROF(1, H1(M));
    TERM = QDERIV.Q / QDERIV.Q1;
    H1(M) = H1(M) - TERM;
    change = CABSQ(TERM / H1(M));
    if (change < 1.0E-11) return;
  }
  if (RUNCOM.IDEBUG >= 1) WRITE(TPOINT_528, TERM, M, H1(M));
  if (change < 1.0E-6) return;
  stopProgram("THE TURNING POINT HAS NOT CONVERGED (TPOINT-528)");
}

}  // namespace terfld
