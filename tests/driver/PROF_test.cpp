#include <gtest/gtest.h>

#include <cmath>

#include "common/areas.h"
#include "driver/driver.h"

namespace terfld {
namespace {

TEST(PROF, AtmosphereConstants) {
  // Design: DEL = ANS x 2.0E-6 and CURV = 3.14E-7 / K0 with the single-
  // precision factors, SC = 3185 / HSCALE, K0 = 1 / (1 + DEL (1 - SC)).
  // CURV is 3.14E-7 (1 + DEL (1 - SC)) up to the two roundings of the
  // reciprocal and the quotient: 4e-16 relative.
  RUNCOM.IDEBUG = -1;
  struct AtmosphereCase { double ANS, HSCALE, DEL, SC; const char* source; };
  const AtmosphereCase cases[] = {
      {315.0, 7.35, 6.2999999840940293e-04, 3185.0 / 7.35, "design: the defaults"},
      {0.0, 7.35, 0.0, 3185.0 / 7.35, "design: no refractivity"},
      {400.0, 2.0, 400.0 * 1.9999999949504854e-06, 1592.5,
       "hand: a ducting layer, DEL (SC - 1) = 1.27 > 1"},
      {250.0, 3185.0, 250.0 * 1.9999999949504854e-06, 1.0, "hand: SC = 1 makes K0 = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    double DEL = -1, SC = -1, CURV = -1;
    PROF(c.ANS, c.HSCALE, DEL, SC, CURV);
    EXPECT_EQ(DEL, c.DEL);
    EXPECT_EQ(SC, c.SC);
    const double want = 3.140000046641944e-07 * (1.0 + c.DEL * (1.0 - c.SC));
    EXPECT_NEAR(CURV, want, 4e-16 * std::fabs(want));
  }
}

TEST(PROF, NoRefractivityIsTheBareEarth) {
  // Design: ANS = 0 gives K0 = 1 exactly, so CURV is the single-precision
  // 3.14E-7 itself; a ducting layer gives a negative CURV.
  RUNCOM.IDEBUG = -1;
  double DEL, SC, CURV;
  PROF(0.0, 7.35, DEL, SC, CURV);
  EXPECT_EQ(CURV, 3.140000046641944e-07);
  PROF(400.0, 2.0, DEL, SC, CURV);
  EXPECT_LT(CURV, 0.0);
}

}  // namespace
}  // namespace terfld
