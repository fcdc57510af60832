// An independent solution of the height equation u'' + AK^2 q(z) u = 0 of
// mode RUNCOM.M, with q from QPROF (the definition of the equation), for
// checking the mode solver and the routines built on it.
#pragma once

#include "common/types.h"

namespace terfld::test {

// A zero of q near the height `guess` (m), by Newton's method on QPROF's q
// and q' until the step is below 1e-13 of the height.
cplx profileRoot(const cplx& guess);

}  // namespace terfld::test
