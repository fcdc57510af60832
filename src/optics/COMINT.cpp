#include <algorithm>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "optics/optics.h"

namespace terfld {

namespace {

const Layout COMINT_2043{R"L((" M=", I1, " IN COMINT", " COMINT-2043"))L"};
const Layout COMINT_2053{R"L((" COMINT(", I1, ")=(", E14.7, ",", E14.7, ")", " COMINT-2053"))L"};

const cplx ground(0.0, 0.0);

// Ray kind 2, the direct ray through its turning point T = H1(M): the two
// legs T -> HLO and T -> HHI, both from the turning point, so PINT absorbs
// the square-root behaviour there. Each call is its own statement: PINT's
// entry print reads the profile term the previous evaluation left.
cplx throughTurningPoint(const int4& K, const int4& M, const cplx& HLO, const cplx& HHI,
                         const F1<cplx, MAXMOD>& H1) {
  const cplx lowerLeg = PINT(K, HLO, M, H1);
  const cplx upperLeg = PINT(K, HHI, M, H1);
  return -lowerLeg - upperLeg;
}

// Ray kind 1, the direct ray rising from HLO to HHI without a vertex. With
// the turning point deep below the lower terminal (by at least the height
// difference and at least 10 m) the whole leg is smooth and one plain pass
// serves; with it below but close, the difference of two integrals from
// the turning point; with it above the lower terminal the ray has a vertex
// after all and is taken as kind 2.
cplx directRay(const int4& K, const int4& M, const cplx& HLO, const cplx& HHI,
               const F1<cplx, MAXMOD>& H1) {
  const double d1 = (HLO - H1(1)).real();
  const double d2 = std::max((HHI - HLO).real(), 10.0);
  if (d1 >= d2) {
    const cplx result = GLINT(K, HHI, HLO);
    if (RUNCOM.IDEBUG == 2) WRITE(COMINT_2053, K, result);
    return result;
  }
  if (d1 >= 0.0) {
    const cplx fromLower = PINT(K, HLO, M, H1);
    const cplx fromUpper = PINT(K, HHI, M, H1);
    return fromLower - fromUpper;
  }
  return throughTurningPoint(K, M, HLO, HHI, H1);
}

// Ray kind 3, reflected at the ground, its turning point below the ground
// at depth t = -re H1(3): the legs HLO -> 0 and HHI -> 0. A leg whose
// terminal, counted as at least 10 m high, lies above the depth of the
// turning point comes close enough to it to need PINT; a leg deep clear of
// it is integrated by GLINT. fL implies fH since re HLO <= re HHI.
cplx reflectedRay(const int4& K, const int4& M, const cplx& HLO, const cplx& HHI,
                  const F1<cplx, MAXMOD>& H1) {
  const double t = -H1(3).real();
  const bool fL = std::max(HLO.real(), 10.0) > t;
  const bool fH = std::max(HHI.real(), 10.0) > t;
  if (fL) {
    const cplx toGround = PINT(K, ground, M, H1);
    const cplx toLower = PINT(K, HLO, M, H1);
    const cplx toUpper = PINT(K, HHI, M, H1);
    return 2.0 * toGround - toLower - toUpper;
  }
  if (fH) {
    const cplx toGround = PINT(K, ground, M, H1);
    const cplx toUpper = PINT(K, HHI, M, H1);
    const cplx lowerLeg = GLINT(K, HLO, ground);
    return toGround - toUpper + lowerLeg;
  }
  const cplx lowerLeg = GLINT(K, HLO, ground);
  const cplx betweenTerminals = GLINT(K, HHI, HLO);
  return 2.0 * lowerLeg + betweenTerminals;
}

}  // namespace

// COMINT: the kind-K phase integral of the ray of kind M between the
// terminals HLO <= HHI (complex heights, m, imaginary parts 0): kind 1 the
// phase, kinds 2 and 3 its first and second derivatives with respect to the
// ray parameter P0(M). Ray kind 1 gives I_K(HHI -> HLO), kind 2
// -(I_K(T -> HLO) + I_K(T -> HHI)) with T = H1(M), kind 3
// I_K(HLO -> 0) + I_K(HHI -> 0). Legs near the turning point go through
// PINT, legs clear of it through GLINT. Any other ray kind is a fault of
// the caller: the program stops (with a message from print level 1 on).
cplx COMINT(const int4& K, const int4& M, const cplx& HLO, const cplx& HHI,
            const F1<cplx, MAXMOD>& H1) {
  switch (M) {
    case 1:
      return directRay(K, M, HLO, HHI, H1);
    case 2:
      return throughTurningPoint(K, M, HLO, HHI, H1);
    case 3:
      return reflectedRay(K, M, HLO, HHI, H1);
    default:
      if (RUNCOM.IDEBUG >= 1) WRITE(COMINT_2043, M);
      stopProgram("A RAY KIND OTHER THAN 1, 2 AND 3 IN COMINT (COMINT-2043)");
  }
}

}  // namespace terfld
