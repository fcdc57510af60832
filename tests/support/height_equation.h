// An independent solution of the height equation u'' + AK^2 q(z) u = 0 of
// mode RUNCOM.M, with q from QPROF (the definition of the equation), for
// checking the mode solver and the routines built on it. It shares no
// algorithm with them: u, u' and their P0 derivatives are carried by fixed
// RK4 steps along straight segments of the complex height plane.
//
// The wanted (outgoing) solution is started from its WKB form
// q^(-1/4) exp(-i AK int sqrt(q) dz) at a point far out on the ray from the
// turning point H1 in the direction exp(-i pi/3): along that ray the wanted
// solution grows toward H1 and the other one decays, so the start error dies
// out (by exp(-2 zeta), zeta = 21 at the start used). From H1 the solution
// is carried on a segment to the ground or to any height. A march down the
// real height axis would amplify the start error instead.
#pragma once

#include <vector>

#include "common/types.h"

namespace terfld::test {

// A zero of q near the height `guess` (m), by Newton's method on QPROF's q
// and q' until the step is below 1e-13 of the height.
cplx profileRoot(const cplx& guess);

// The equation solved: q of QPROF for P0(RUNCOM.M), or, for 0 <= blend < 1,
// its mix with the straight line through the ground value and slope,
// P0 + (1 - blend) q'(0) z + blend (q(z) - P0); blend 0 is Airy's equation,
// whose modes are known. P0 enters as the value at the ground in both.
struct HeightEquation {
  double blend = 1.0;
  int stepsPerScale = 200;  // RK4 steps per Airy length (AK^2 q'(0))^(-1/3)
};

// For the eigenvalue P0 (written to MODES.P0(RUNCOM.M)): the turning point
// H1, and y = u'/u of the outgoing solution at the height z (m; carried
// along H1 -> z) with its derivative dy/dP0. At the ground dy/dP0 is the
// residue quantity FID of a mode.
struct OutgoingValues {
  cplx H1;
  cplx y;
  cplx dydP0;
};
OutgoingValues outgoingAt(const HeightEquation& eq, const cplx& P0, const cplx& z = 0.0);

// Mode M with the eigenvalue P0 (RUNCOM.M and MODES.P0(M) are set): its
// turning point and the rotated Airy length (AK2 q'(0))^(-1/3) exp(-i pi/3)
// of the ray from it on which the outgoing solution grows toward the ground.
struct ModeRay {
  cplx H1;
  cplx HL;
};
ModeRay modeRay(const int4& M, const cplx& P0);

// The solution with u'/u = ya and d(u'/u)/dP0 = dya at za, carried to zb
// (eigenvalue P0): u'/u there, its P0 derivative, and ln u(zb) - ln u(za)
// continued along the segment. Only as good as the segment is stable for
// this solution (no growth of the other solution toward zb).
struct CarriedValues {
  cplx y;
  cplx dydP0;
  cplx lnU;
};
CarriedValues carrySolution(const HeightEquation& eq, const cplx& P0, const cplx& za, const cplx& zb,
                            const cplx& ya, const cplx& dya);

// The mode condition u'(0) = i AK PSI0 u(0), solved for P0 by the secant
// method from `guess` until the step is below 1e-14 of P0.
cplx solveMode(const HeightEquation& eq, const cplx& PSI0, const cplx& guess);

// A mode of the run in force (RUNCOM, ATMCOM, RUNCOM.M = M): from the root of
// Airy's equation with the impedance XI = CZ PSI0 (CZ the Airy scale of the
// ground slope), continued through blends 0 to 1 to QPROF's profile.
struct ReferenceMode {
  cplx P0;         // eigenvalue
  cplx FID;        // d(u'(0)/u(0))/dP0 at P0
  cplx H1;         // turning point
  double stepGap;  // relative change of P0 when the steps are halved
};
ReferenceMode referenceMode(const int4& M, const cplx& PSI0);

// ln h(z) = ln u(z) - ln u(0) of the outgoing solution of eigenvalue P0 at
// each height (m), carried along H1 -> z. Continuous along that path, so it
// may differ from a log continued up the real axis by a multiple of 2 pi i.
std::vector<cplx> lnHeightGain(const HeightEquation& eq, const cplx& P0,
                               const std::vector<double>& heights);

}  // namespace terfld::test
