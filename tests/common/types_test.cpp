#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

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

bool sameBits(const cplx& a, const cplx& b) {
  return std::bit_cast<std::uint64_t>(a.real()) == std::bit_cast<std::uint64_t>(b.real()) &&
         std::bit_cast<std::uint64_t>(a.imag()) == std::bit_cast<std::uint64_t>(b.imag());
}

TEST(ComplexExp, HasTheBitsOfStdExpEverywhere) {
  // The mode sums take complexExp for std::exp: every bit must be the same,
  // over real parts up to the overflow range and imaginary parts of every
  // size (the sine's argument reduction changes at pi/4, 2^27 and on to
  // the largest doubles), through the cases of the complex routine (an
  // imaginary part of zero, of a subnormal, at the smallest normal double),
  // and for the values that go to std::exp itself.
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double tiny = std::numeric_limits<double>::min();
  const std::vector<double> reals = {0.0, -0.0, 1.0, -1.0, 499.99, -499.99, 708.99, -708.99,
                                     709.0, -709.0, 709.7, -745.0, 1000.0, inf, -inf, nan};
  const std::vector<double> imaginaries = {0.0, -0.0, tiny, -tiny, std::nextafter(tiny, 0.0),
                                           std::nextafter(tiny, 1.0), 5e-324, 1e-300, 1e-8,
                                           std::numbers::pi / 4, std::numbers::pi, 1e5, 134217728.0,
                                           1e22, 1.7976931348623157e308, inf, -inf, nan};
  std::vector<cplx> values;
  for (const double re : reals)
    for (const double im : imaginaries) values.emplace_back(re, im);
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> real(-709.0, 709.0);
  std::uniform_real_distribution<double> decade(-320.0, 308.0);
  std::uniform_real_distribution<double> walk(-50.0, 50.0);
  for (int i = 0; i < 300000; ++i) {
    const double sign = i % 2 == 0 ? 1.0 : -1.0;
    values.emplace_back(real(random), sign * std::pow(10.0, decade(random)));
    values.emplace_back(walk(random), sign * std::pow(10.0, walk(random) / 10.0));
  }
  int wrong = 0;
  for (const cplx& z : values) {
    if (!sameBits(complexExp(z), std::exp(z)) && ++wrong <= 5)
      ADD_FAILURE() << "z = " << z << ": " << complexExp(z) << " against " << std::exp(z);
  }
  EXPECT_EQ(wrong, 0);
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
