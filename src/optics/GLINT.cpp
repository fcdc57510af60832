#include "common/areas.h"
#include "modes/modes.h"
#include "nearzone/nearzone.h"
#include "optics/optics.h"

namespace terfld {

// GLINT: the kind-K ray integral along the straight segment from ZA to ZB
// (complex heights, m) by the plain 16-point Gauss-Legendre rule:
//   K = 1:  i AK      * integral of s(q) dz,
//   K = 2:  i AK / 2  * integral of dz / s(q),
//   K = 3: -i AK / 4  * integral of dz / s(q)^3,
// with s(q) = (1 + i) sqrt(-i q / 2), the root of q whose argument lies in
// (-pi/4, 3pi/4], and q the profile term of ray RUNCOM.M. The integrands are
// smooth only away from the ray's turning point, so the callers use GLINT
// for legs that stay well clear of it; near a turning point the rule loses
// its accuracy without warning. Only K = 1, 2, 3 have a coefficient.
cplx GLINT(const int4& K, const cplx& ZA, const cplx& ZB) {
  const F1<double, 3> C{{1.0, 0.5, -0.25}};
  const cplx ZBAR = (ZB + ZA) * 0.5;
  const cplx h = ZBAR - ZA;
  cplx S(0.0, 0.0);
  for (int j = 1; j <= 16; ++j) {
    const cplx Y = h * GAUSS16.X(j) + ZBAR;
    QPROF(0, Y);
    const cplx q = QDERIV.Q;
    cplx T = principalSqrt(q * cplx(0.0, -0.5)) * GAUSS16.W(j);
    if (K >= 2) T = T / q;
    if (K == 3) T = T / q;
    S = S + T;
  }
  return (((S * RUNCOM.IAK) * C(K)) * h) * cplx(1.0, 1.0);
}

}  // namespace terfld
