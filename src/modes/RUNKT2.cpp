#include "common/areas.h"
#include "listing/listing.h"
#include "modes/integrator.h"
#include "modes/modes.h"

namespace terfld {

namespace {

const Layout RUNK2_690{R"L((" 1000 STEPS USED IN RUNKT2", " RUNK2-690"))L"};
const Layout RUNKT2_673_685{
    R"L((" WARNING.MINIMUM ALLOWED STEP SIZE.ERR2=", E15.7, " X1=(", E14.7, ",", E14.7, ")", /, " YF", (1X, 8E15.7), " RUNKT2-673,685"))L"};

// An equation routine that has an integration of its own, with the
// component count it is made for.
struct OwnIntegration {
  DerivFn FCN;
  int4 NEQ;
  integrator::Integration integrate;
};

}  // namespace

namespace integrator {

void warnMinimumStep(const double& ERR2, const cplx& X1, const F1<cplx, 4>& YF, const int4& NEQ) {
  if (RUNCOM.IDEBUG >= 1) WRITE(RUNKT2_673_685, ERR2, X1, YF.span(1, NEQ));
}

void stopAtStepLimit() {
  if (RUNCOM.IDEBUG >= 1) WRITE(RUNK2_690);
  stopProgram("1000 STEPS USED IN RUNKT2 (RUNK2-690)");
}

}  // namespace integrator

// RUNKT2: integrates the NEQ (1..4) complex equations dY/dX = FCN along the
// straight segment from XBEG to XEND from Y0 into YF. Each attempt makes two
// steps of H and one of 2H from X1; their difference corrects the result
// and gives ERR2, the squared error relative to the local values. An attempt
// is accepted when ERR2 <= 5 TOL, and always at the smallest step, 2.0E-4 of
// the segment (with a warning at IDEBUG >= 1); the step then grows by
// (TOL/ERR2)^0.1 and the last one is fitted to end on XEND. A rejection
// halves H and re-uses the old single step as the new double step; when the
// floor cuts the halving short, that step has the wrong length, so the
// double step is made afresh and the profile stores are refilled (LSTEP -1).
// FR0 is the first single step as a fraction of the segment (0.5 at most:
// then one double step spans it). MSTEP counts the attempts; the 1000th ends
// the program. FCN is called for I = 1..NEQ in turn at every stage; the
// equation routines of the height equation rely on this calling order
// through HSTEP and LSTEP of RKSTEP. Those routines are integrated by their
// own instances, which compute the same values in the same operations.
void RUNKT2(DerivFn FCN, const F1<cplx, 4>& Y0, F1<cplx, 4>& YF, const cplx& XBEG,
            const cplx& XEND, const double& TOL, const double& FR0, const int4& NEQ,
            int4& MSTEP) {
  // Made at the first call: the instances' pointers are another file's.
  static const OwnIntegration OWN_INTEGRATIONS[] = {
      {DYP0, 2, integrator::DYP0_INTEGRATION}, {DYLN, 2, integrator::DYLN_INTEGRATION},
      {DRP0, 2, integrator::DRP0_INTEGRATION}, {DWKB, 1, integrator::DWKB_INTEGRATION},
      {DRLN, 2, integrator::DRLN_INTEGRATION},
  };
  for (const OwnIntegration& own : OWN_INTEGRATIONS)
    if (own.FCN == FCN && own.NEQ == NEQ) return own.integrate(Y0, YF, XBEG, XEND, TOL, FR0, MSTEP);
  auto eachComponent = [FCN, &NEQ](const cplx& X, const F1<cplx, 4>& Y, F1<cplx, 4>& DY) {
    for (int4 i = 1; i <= NEQ; ++i) DY(i) = FCN(i, X, Y);
  };
  integrator::integrate(eachComponent, Y0, YF, XBEG, XEND, TOL, FR0, NEQ, MSTEP);
}

}  // namespace terfld
