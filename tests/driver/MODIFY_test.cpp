#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/areas.h"
#include "driver/driver.h"

namespace terfld {
namespace {

void setWaveNumber(double FREQ) {
  RUNCOM.IDEBUG = -1;
  RUNCOM.AK = 0.02094395 * FREQ;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
}

TEST(MODIFY, CorrectionsForVerticalPolarisation) {
  // Design: PSI0 + DEL SC / (i a k (1 + DEL)): the real part unchanged, the
  // imaginary part lowered by DEL SC / (a k (1 + DEL)), a = 6370000 m;
  // DEL (1 + SC^2 / (AK2 2.028345E13)) with the single-precision constant
  // 20283450720256; CURV = 3.14E-7 (1 + DELOUT (1 - SC)). Long-double
  // evaluations of these formulas; the double ones round a handful of
  // times, 1e-15 relative.
  struct ModifyCase { double FREQ, DEL, SC; cplx PSI0; const char* source; };
  const ModifyCase cases[] = {
      {1.0, 6.2999999840940293e-04, 3185.0 / 7.35, cplx(2.2e-3, 2.3e-3), "design: the defaults"},
      {0.05, 5.0e-4, 1592.5, cplx(1.0e-2, 4.0e-3), "hand: low frequency, large correction"},
      {30.0, 6.0e-4, 3185.0 / 9.0, cplx(5.0e-2, -1.0e-2), "hand: high frequency"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    setWaveNumber(c.FREQ);
    double DELOUT = 0, CURVOUT = 0;
    cplx PSIOUT;
    MODIFY(c.DEL, c.SC, std::numeric_limits<double>::quiet_NaN(), c.PSI0, DELOUT, CURVOUT, PSIOUT);
    const long double del = c.DEL, sc = c.SC, ak = RUNCOM.AK, ak2 = RUNCOM.AK2;
    EXPECT_EQ(PSIOUT.real(), c.PSI0.real());
    const long double im = c.PSI0.imag() - del * sc / (6370000.0L * ak * (1.0L + del));
    EXPECT_NEAR(PSIOUT.imag(), static_cast<double>(im), 1e-15 * std::fabs(static_cast<double>(im)));
    const long double delOut = del * (1.0L + sc * sc / (ak2 * 20283450720256.0L));
    EXPECT_NEAR(DELOUT, static_cast<double>(delOut), 1e-15 * c.DEL);
    const long double curv = 3.140000046641944e-07L * (1.0L + delOut * (1.0L - sc));
    EXPECT_NEAR(CURVOUT, static_cast<double>(curv), 2e-15 * std::fabs(static_cast<double>(curv)));
  }
}

TEST(MODIFY, CorrectsInPlace) {
  // The driver passes DEL, CURV and PSI0 as inputs and outputs at once: the
  // results must be those of separate outputs, bit for bit.
  setWaveNumber(0.2);
  const double del0 = 7.0e-4, sc = 3185.0 / 5.0;
  const cplx psi0(3.0e-3, 1.5e-3);
  double DELOUT, CURVOUT;
  cplx PSIOUT;
  MODIFY(del0, sc, 1.0, psi0, DELOUT, CURVOUT, PSIOUT);
  double DEL = del0, CURV = 1.0;
  cplx PSI0 = psi0;
  MODIFY(DEL, sc, CURV, PSI0, DEL, CURV, PSI0);
  EXPECT_EQ(DEL, DELOUT);
  EXPECT_EQ(CURV, CURVOUT);
  EXPECT_EQ(PSI0, PSIOUT);
}

TEST(MODIFY, NoRefractivityChangesNothing) {
  // Design: with ANS = 0 (DEL = 0) MODIFY leaves PSI0 and DEL as they are,
  // and CURV is 3.14E-7 exactly.
  setWaveNumber(1.0);
  double DEL = 0.0, CURV = 5.0;
  cplx PSI0(2.2e-3, -2.3e-3);
  MODIFY(DEL, 3185.0 / 7.35, CURV, PSI0, DEL, CURV, PSI0);
  EXPECT_EQ(DEL, 0.0);
  EXPECT_EQ(PSI0, cplx(2.2e-3, -2.3e-3));
  EXPECT_EQ(CURV, 3.140000046641944e-07);
}

}  // namespace
}  // namespace terfld
