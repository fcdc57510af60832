#include "support/run_setup.h"

#include "common/areas.h"

namespace terfld::test {

namespace {

static_assert(SGL(2.0E-6F) == 1.9999999949504854e-06);
static_assert(SGL(3.14E-7F) == 3.140000046641944e-07);
static_assert(SGL(2.028345E13F) == 20283450720256.0);

// The surface refractivity and scale height as the atmosphere constants:
// DEL = n^2 - 1 at the ground, SC = (a/2)/scale height, CURV = 3.14E-7/K0.
void atmosphere(const RunParameters& run) {
  ATMCOM.DEL = run.ANS * SGL(2.0E-6F);
  ATMCOM.SC = 3185.0 / run.HSCALE;
  const double K0 = 1.0 / (1.0 + ATMCOM.DEL * (1.0 - ATMCOM.SC));
  ATMCOM.CURV = SGL(3.14E-7F) / K0;
}

// Vertical polarisation: the surface term loses DEL SC/(a k (1 + DEL)) of
// its imaginary part, and DEL and CURV are corrected.
cplx verticalCorrection(const cplx& PSI0) {
  const double DEL = ATMCOM.DEL;
  const double SC = ATMCOM.SC;
  const cplx PSIOUT(PSI0.real(),
                    PSI0.imag() - DEL * SC / (6370000.0 * RUNCOM.AK * (1.0 + DEL)));
  ATMCOM.DEL = DEL * (1.0 + SC * SC / (RUNCOM.AK2 * SGL(2.028345E13F)));
  const double K0 = 1.0 / (1.0 + ATMCOM.DEL * (1.0 - SC));
  ATMCOM.CURV = SGL(3.14E-7F) / K0;
  return PSIOUT;
}

}  // namespace

cplx setUpRun(const RunParameters& run) {
  RUNCOM.M = 1;
  RUNCOM.IDEBUG = run.IDEBUG;
  TERMCOM.IPOLRN = run.IPOLRN;
  TERMCOM.FREQ = run.FREQ;
  atmosphere(run);
  RUNCOM.AK = 0.02094395 * run.FREQ;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  const cplx NES(run.EPSLON, -(18000.0 * run.SIGMA / run.FREQ));
  cplx PSI0 = principalSqrt(NES - 1.0);
  if (run.IPOLRN == 1) PSI0 = verticalCorrection(PSI0 / NES);
  return PSI0;
}

}  // namespace terfld::test
