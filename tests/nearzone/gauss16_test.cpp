// The 16-point Gauss-Legendre rule of the Y coefficients and the ray
// integrals, held at full precision.

#include <gtest/gtest.h>

#include <cmath>

#include "nearzone/nearzone.h"

namespace terfld {
namespace {

// A 16-point Gauss rule integrates x^k over [-1, 1] exactly for k up to 31:
// 2/(k + 1) for even k, 0 for odd k. Even sums have positive terms and
// round to a few units of 1e-16 (5e-15 allowed); odd ones cancel pairwise
// exactly, the nodes standing as (-x, +x) with one weight.
TEST(GAUSS16, ExactUpToDegree31) {
  for (int k = 0; k <= 31; ++k) {
    double sum = 0.0;
    for (int q = 1; q <= 16; ++q) sum += GAUSS16.W(q) * std::pow(GAUSS16.X(q), k);
    const double want = k % 2 == 0 ? 2.0 / (k + 1) : 0.0;
    EXPECT_NEAR(sum, want, 5e-15 * (want + 1e-3)) << "x^" << k;
  }
}

// The rule as the program first held it, to seven significant digits:
// each full-precision node and weight lies within half a unit of the
// seventh digit of the tabulated value, but for x_2 = 0.28160355078,
// tabulated as 0.2816035 (cut instead of rounded: 0.51 of a unit).
TEST(GAUSS16, AgreesWithTheSevenDigitTable) {
  const double x7[8] = {0.09501251, 0.2816035, 0.4580168, 0.6178762,
                        0.7554044,  0.8656312, 0.944575,  0.9894009};
  const double w7[8] = {0.1894506, 0.1826034,  0.1691565,  0.149596,
                        0.124629,  0.09515851, 0.06225352, 0.02715246};
  const auto halfUnitOfSeventhDigit = [](double v) {
    return 0.5 * std::pow(10.0, std::floor(std::log10(v)) - 6.0) * (1.0 + 1e-9);
  };
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(GAUSS16.X(2 * k - 1), -GAUSS16.X(2 * k));
    EXPECT_EQ(GAUSS16.W(2 * k - 1), GAUSS16.W(2 * k));
    const double cut = k == 2 ? 0.52 / 0.5 : 1.0;
    EXPECT_NEAR(GAUSS16.X(2 * k), x7[k - 1], cut * halfUnitOfSeventhDigit(x7[k - 1]));
    EXPECT_NEAR(GAUSS16.W(2 * k), w7[k - 1], halfUnitOfSeventhDigit(w7[k - 1]));
  }
}

}  // namespace
}  // namespace terfld
