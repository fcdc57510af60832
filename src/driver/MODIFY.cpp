#include "common/areas.h"
#include "driver/driver.h"
#include "listing/listing.h"

namespace terfld {

namespace {

static_assert(SGL(2.028345E13F) == 20283450720256.0);
static_assert(SGL(3.14E-7F) == 3.140000046641944e-07);

const Layout MODIFY_368{
    R"L((" MODIFIED VALUES FOR VERTICAL POLARISATION   DEL=", E15.7, "   K0=", E15.7, " MODIFY-368"))L"};

}  // namespace

// MODIFY: the corrections of the atmosphere constants and of the ground term
// for vertical polarisation. The surface term PSI0 gains
// DEL SC / (i a k (1 + DEL)) with a = 6370000 m and k = AK, i.e. its imaginary
// part falls by DEL SC / (a k (1 + DEL)); DEL grows by the factor
// 1 + SC^2 / (AK2 2.028345E13) (a single-precision constant); CURV is formed
// anew from the corrected DEL, so the CURV passed in is not used, and SC is
// not changed. The driver passes DEL, CURV and PSI0 again as the outputs, so
// every input is copied before the first output is written.
void MODIFY(const double& DEL, const double& SC, const double& /*CURV*/, const cplx& PSI0,
            double& DELOUT, double& CURVOUT, cplx& PSIOUT) {
  const double del = DEL;
  const double sc = SC;
  const cplx psi0 = PSI0;
  const double a = 6370000.0;
  PSIOUT = cplx(psi0.real(), psi0.imag() - del * sc / (a * RUNCOM.AK * (1.0 + del)));
  const double delOut = del * (1.0 + sc * sc / (RUNCOM.AK2 * SGL(2.028345E13F)));
  DELOUT = delOut;
  const double K0 = 1.0 / (1.0 + delOut * (1.0 - sc));
  CURVOUT = SGL(3.14E-7F) / K0;
  if (RUNCOM.IDEBUG >= 1) WRITE(MODIFY_368, delOut, K0);
}

}  // namespace terfld
