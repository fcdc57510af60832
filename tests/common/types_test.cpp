#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/types.h"

namespace terfld {
namespace {

TEST(PrincipalSqrt, NegativeRealAxisGivesPositiveImaginaryRootWhateverTheZeroSign) {
  // sqrt(-4) = 2i by the program's rule; std::sqrt of (-4, -0) would give -2i.
  for (double zeroImag : {0.0, -0.0}) {
    const cplx r = principalSqrt(cplx(-4.0, zeroImag));
    EXPECT_EQ(r.real(), 0.0);
    EXPECT_EQ(r.imag(), 2.0);
  }
}

TEST(PrincipalSqrt, RealPartNeverNegative) {
  for (const cplx z : {cplx(3, -4), cplx(-3, -4), cplx(-3, 4), cplx(3, 4)}) {
    const cplx r = principalSqrt(z);
    EXPECT_GE(r.real(), 0.0);
    EXPECT_NEAR(std::abs(r * r - z), 0.0, 1e-15 * std::abs(z));  // a root of z
  }
}

TEST(PrincipalLog, NegativeRealAxisGivesPlusPi) {
  for (double zeroImag : {0.0, -0.0}) {
    const cplx l = principalLog(cplx(-1.0, zeroImag));
    EXPECT_EQ(l.real(), 0.0);
    EXPECT_EQ(l.imag(), std::numbers::pi);
  }
}

TEST(F2, FirstIndexVariesFastest) {
  F2<int, 3, 2> a;
  a(2, 1) = 7;
  a(1, 2) = 9;
  EXPECT_EQ(a.a[1], 7);
  EXPECT_EQ(a.a[3], 9);
}

TEST(F1, SpanCoversTheRequestedElements) {
  F1<double, 5> a;
  for (int i = 1; i <= 5; ++i) a(i) = i;
  const auto s = a.span(2, 4);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], 2.0);
  EXPECT_EQ(s[2], 4.0);
  EXPECT_TRUE(a.span(1, 0).empty());
}

}  // namespace
}  // namespace terfld
