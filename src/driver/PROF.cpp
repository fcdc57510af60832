#include "common/areas.h"
#include "driver/driver.h"
#include "listing/listing.h"

namespace terfld {

namespace {

static_assert(SGL(2.0E-6F) == 1.9999999949504854e-06);
static_assert(SGL(3.14E-7F) == 3.140000046641944e-07);

const Layout PROF_329{
    R"L(("0NS=", E15.7, "   HSCALE=", E15.7, "   DEL=", E15.7, "   SC=", E15.7, "   K0=", E15.7, /, " PROF-329"))L"};
const Layout atmosphereBlock{
    R"L((/, /, 21X, "ATMOSPHERIC CONSTANTS", /, 25X, "REFRACTIVITY =", F6.2, 2X, "(N-UNITS)", /, 25X, "SCALE HEIGHT =", F6.3, 2X, "KM"))L"};

}  // namespace

// PROF: the atmosphere constants of a run from the surface refractivity ANS
// (N-units) and the scale height HSCALE (km): DEL = n^2 - 1 at the ground,
// SC = half the earth radius over the scale height, and CURV = the height
// gradient of the squared modified index at the ground (1/m), 3.14E-7 / K0
// with K0 the effective earth-radius factor. The factors 2.0E-6 and 3.14E-7
// are single-precision values on purpose. HSCALE = 0, or 1 + DEL (1 - SC) =
// 0, divides by zero: the run check at GO refuses such decks. A ducting
// surface layer (1 + DEL (1 - SC) < 0) gives a negative K0 and CURV, which
// the starting values of the modes handle.
void PROF(const double& ANS, const double& HSCALE, double& DEL, double& SC, double& CURV) {
  DEL = ANS * SGL(2.0E-6F);
  SC = 3185.0 / HSCALE;
  const double K0 = 1.0 / (1.0 + DEL * (1.0 - SC));
  CURV = SGL(3.14E-7F) / K0;
  if (RUNCOM.IDEBUG >= 1) WRITE(PROF_329, ANS, HSCALE, DEL, SC, K0);
  if (RUNCOM.IDEBUG == 0) WRITE(atmosphereBlock, ANS, HSCALE);
}

}  // namespace terfld
