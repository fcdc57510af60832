#include "support/run_setup.h"

#include "common/areas.h"
#include "driver/driver.h"

namespace terfld::test {

// As the run driver does it: PROF, the wave number, the surface term and,
// for vertical polarisation, MODIFY, with their prints held back (a
// negative IDEBUG prints nothing) and the run's IDEBUG set afterwards.
cplx setUpRun(const RunParameters& run) {
  RUNCOM.M = 1;
  RUNCOM.IDEBUG = -1;
  TERMCOM.IPOLRN = run.IPOLRN;
  TERMCOM.FREQ = run.FREQ;
  PROF(run.ANS, run.HSCALE, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV);
  RUNCOM.AK = 0.02094395 * run.FREQ;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  const cplx NES(run.EPSLON, -(18000.0 * run.SIGMA / run.FREQ));
  cplx PSI0 = principalSqrt(NES - 1.0);
  if (run.IPOLRN == 1) {
    PSI0 = PSI0 / NES;
    MODIFY(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, ATMCOM.DEL, ATMCOM.CURV, PSI0);
  }
  RUNCOM.IDEBUG = run.IDEBUG;
  return PSI0;
}

}  // namespace terfld::test
