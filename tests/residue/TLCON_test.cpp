#include <gtest/gtest.h>

#include <cmath>

#include "residue/residue.h"

namespace terfld {
namespace {

constexpr int4 kVertical = 1;
constexpr int4 kHorizontal = 2;

double waveNumber(double fhz) { return fhz * 2.094395E-8; }

// Independent ground factors from their power series, summed in long double
// until the terms stop counting (x up to a few radians):
//   vertical   g = 1 + 3 sum_{n>=1} (-1)^(n+1) 2n x^(2n-2) / (2n+1)!
//   horizontal g = 1 + 1.5 sum_{n>=1} (-1)^n 4n^2 x^(2n-2) / (2n+1)!
// (from sin x - x cos x and (1 - x^2) sin x - x cos x term by term).
long double seriesFactor(long double x, bool horizontal) {
  long double sum = 0.0L;
  long double power = 1.0L;       // x^(2n-2)
  long double factorial = 6.0L;   // (2n+1)!
  for (int n = 1; n < 60; ++n) {
    const long double coeff = horizontal ? ((n % 2 == 0) ? 4.0L * n * n : -4.0L * n * n)
                                         : ((n % 2 == 1) ? 2.0L * n : -2.0L * n);
    sum += coeff * power / factorial;
    power *= x * x;
    factorial *= static_cast<long double>(2 * n + 2) * static_cast<long double>(2 * n + 3);
  }
  return 1.0L + (horizontal ? 1.5L : 3.0L) * sum;
}

// The loss constant with both terminals at the same height h, from the
// independent factor: 10 log10(k^2 g^2) + 169.542.
double lossConstantBothAt(double x, double k, bool horizontal) {
  const long double g = seriesFactor(x, horizontal);
  return static_cast<double>(10.0L * std::log10(static_cast<long double>(k) * k * g * g) +
                             169.542L);
}

struct LossCase {
  double h1, h2, fhz;
  int4 ipol;
  double want;
  double tol;
  const char* source;
};

TEST(TLCON, ClosedFormsAtTheGround) {
  const double k = waveNumber(1.0E6);
  const LossCase cases[] = {
      {0.0, 50.0, 1.0E6, kHorizontal, 1000.0, 0.0, "design: horizontal dipole on the ground, g(0) = 0"},
      {100.0, 0.0, 1.0E6, kHorizontal, 1000.0, 0.0, "design: either terminal at 0 gives 1000"},
      {0.0, 0.0, 1.0E6, kHorizontal, 1000.0, 0.0, "design: both on the ground"},
      // g(0) = 2 exactly from the series branch, so G = 4; the only rounding
      // left is in log10, a few ulps of 10 log10(P) ~ 1e-13 dB.
      {0.0, 0.0, 1.0E6, kVertical, 10.0 * std::log10(4.0 * k * k) + 169.542, 1e-12,
       "design: vertical, both at 0: 10 log10(4k^2) + 169.542"},
      {0.0, 0.0, 1.0E6, 3, 10.0 * std::log10(4.0 * k * k) + 169.542, 1e-12,
       "design: any IPOL other than 2 is the vertical dipole"},
      {0.0, 0.0, 1.0E-27, kVertical,
       10.0 * std::log10(4.0 * waveNumber(1.0E-27) * waveNumber(1.0E-27)) + 169.542, 1e-12,
       "hand: P = 4k^2 = 1.75e-69 is above 1.0E-70, so the logarithm is taken (-518 dB)"},
      {0.0, 0.0, 1.0E-30, kVertical, 1000.0, 0.0,
       "hand: P = 4k^2 = 1.75e-75 is below 1.0E-70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const double got = TLCON(c.h1, c.h2, c.fhz, c.ipol);
    if (c.tol == 0.0) {
      EXPECT_EQ(got, c.want);
    } else {
      EXPECT_NEAR(got, c.want, c.tol);
    }
  }
}

TEST(TLCON, TinyHorizontalFactorGivesThe1000Rule) {
  // Hand: with both terminals at h, x = 2kh is tiny and g ~ x^2/5, so
  // P = k^2 (x^2/5)^2. At 1 MHz, h = 1e-12 m gives x = 4.19e-14 and
  // P = 4.4e-4 * (3.5e-28)^2 ~ 5e-59 (a logarithm); h = 1e-20 m gives
  // P ~ 5e-91, below 1.0E-70.
  const double k = waveNumber(1.0E6);
  const double x = 2.0 * k * 1e-12;
  const double g = x * x / 5.0;
  // The neglected x^4 term is 1e-27 relative: only log10's rounding counts.
  EXPECT_NEAR(TLCON(1e-12, 1e-12, 1.0E6, kHorizontal),
              10.0 * std::log10(k * k * g * g) + 169.542, 1e-12);
  EXPECT_EQ(TLCON(1e-20, 1e-20, 1.0E6, kHorizontal), 1000.0);
}

TEST(TLCON, FactorsAgainstTheirSeries) {
  // Heights chosen so that x = 2kh = 0.05, 1, 3 and 5 at 1 MHz; both
  // terminals at the same height, so G = g^2. The closed form at x >= 0.1
  // loses about 1e-16 / (its cancelling fraction) to rounding, at most
  // ~1e-13 relative for x >= 1; the series below 0.1 is truncated at x^4
  // (vertical, error x^6/15120 ~ 1e-12 at 0.05) or x^6 (horizontal), each
  // under 1e-11 relative. 10 log10 of g^2 turns a relative error e into
  // 8.7 e dB, so 1e-10 dB bounds both.
  for (const bool horizontal : {false, true}) {
    for (const double x : {0.05, 1.0, 3.0, 5.0}) {
      SCOPED_TRACE(testing::Message() << (horizontal ? "horizontal" : "vertical") << " x = " << x);
      const double k = waveNumber(1.0E6);
      const double h = x / (2.0 * k);
      const double xUsed = 2.0 * k * h;  // the x that TLCON forms, within an ulp of x
      EXPECT_NEAR(TLCON(h, h, 1.0E6, horizontal ? kHorizontal : kVertical),
                  lossConstantBothAt(xUsed, k, horizontal), 1e-10);
    }
  }
}

TEST(TLCON, FarAboveTheGroundTendsToTheFreeSpaceTerm) {
  // Physics: far from the ground the image no longer matters, g -> 1 and the
  // constant tends to 20 log10(k) + 169.542. The remainders are bounded by
  // |g_v - 1| <= 3/x^2 + 3/x^3 and |g_h - 1| <= 1.5/x + 1.5/x^2 + 1.5/x^3;
  // with two terminals 10 log10(G) stays within 4.35 * 2 * bound dB.
  for (const double fhz : {1.0E6, 30.0E6}) {
    for (const double h : {1.0E5, 1.0E7}) {
      const double k = waveNumber(fhz);
      const double x = 2.0 * k * h;
      const double limit = 20.0 * std::log10(k) + 169.542;
      const double boundV = 3.0 / (x * x) + 3.0 / (x * x * x);
      const double boundH = 1.5 / x + 1.5 / (x * x) + 1.5 / (x * x * x);
      SCOPED_TRACE(testing::Message() << "f = " << fhz << " h = " << h);
      EXPECT_NEAR(TLCON(h, h, fhz, kVertical), limit, 4.35 * 2.0 * boundV + 1e-12);
      EXPECT_NEAR(TLCON(h, h, fhz, kHorizontal), limit, 4.35 * 2.0 * boundH + 1e-12);
    }
  }
}

// A height h at which the x = 2kh that TLCON forms is exactly `target`
// (want == 0) or the double just below it (want < 0).
double heightGiving(double k, double target, int want) {
  const double goal = want == 0 ? target : std::nextafter(target, 0.0);
  double h = target / (2.0 * k);
  for (int i = 0; i < 200 && 2.0 * k * h > goal; ++i) h = std::nextafter(h, 0.0);
  for (int i = 0; i < 400 && 2.0 * k * h < goal; ++i) h = std::nextafter(h, 1.0);
  return 2.0 * k * h == goal ? h : -1.0;
}

TEST(TLCON, BranchesMeetAtPointOne) {
  // x = 0.1 exactly takes the closed form, the double below it the series.
  // The two agree to about ten digits: the series' first neglected term is
  // 2e-11 of g (vertical: x^6/15120 against g = 2; horizontal: about
  // 1.5e-8 * 0.0000026 against g = 0.002), and the horizontal closed form
  // keeps only about 11 digits, cancelling 1 against -0.998. On the dB scale
  // with both terminals at the height, 8.7 * 1e-10 bounds the difference.
  for (const double fhz : {1.0E6, 3.0E6, 7.0E6}) {
    const double k = waveNumber(fhz);
    const double hAt = heightGiving(k, 0.1, 0);
    const double hBelow = heightGiving(k, 0.1, -1);
    if (hAt < 0.0 || hBelow < 0.0) continue;  // no double height lands exactly on 0.1 here
    SCOPED_TRACE(testing::Message() << "f = " << fhz);
    for (const int4 ipol : {kVertical, kHorizontal}) {
      SCOPED_TRACE(ipol);
      EXPECT_NEAR(TLCON(hAt, hAt, fhz, ipol), TLCON(hBelow, hBelow, fhz, ipol), 1e-9);
    }
    // Only the vertical closed form is sharp enough to tell the branches
    // apart: at 0.1 it is within 1e-13 of the true factor (its cancellation
    // costs a factor 300), the series 3.3e-11 off (2.9e-10 dB with two
    // terminals). So the value at exactly 0.1 must be the closed form's.
    EXPECT_NEAR(TLCON(hAt, hAt, fhz, kVertical), lossConstantBothAt(0.1, k, false), 1e-11);
    EXPECT_GT(std::fabs(TLCON(hBelow, hBelow, fhz, kVertical) - lossConstantBothAt(0.1, k, false)),
              1e-10);
    return;
  }
  FAIL() << "no frequency in the list gives a height with x exactly 0.1";
}

}  // namespace
}  // namespace terfld
