#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/areas.h"
#include "modes/modes.h"
#include "support/listing_capture.h"
#include "support/listing_reading.h"
#include "nearzone/nearzone.h"
#include "nearzone/reference.h"

namespace terfld {
namespace {

constexpr double AK = 0.02094395;  // 1 MHz
const double DEL = SGL(2.0E-6F) * 315.0;
const double SC = 3185.0 / 7.35;

void setUpRun() {
  RUNCOM.IDEBUG = 0;
  RUNCOM.AK = AK;
  RUNCOM.AK2 = AK * AK;
  RUNCOM.IAK = cplx(0.0, AK);
  ATMCOM.DEL = DEL;
  ATMCOM.SC = SC;
  RUNCOM.M = 7;  // YCALC must set mode 1 and P0(1) = 0 itself
  MODES.P0(1) = cplx(0.3, -0.2);
}

cplx q(const cplx& z) { return nearzone_reference::profile(z, DEL, SC); }

// Integral of (3125000 q)^K from a to b by Simpson's rule on 4000 panels;
// q varies on the scale of 7 km, so this is exact to rounding.
cplx integralOfGPower(double a, double b, int K) {
  const int n = 4000;
  const double step = (b - a) / n;
  cplx sum(0.0, 0.0);
  for (int i = 0; i <= n; ++i) {
    const double weight = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    sum += weight * std::pow(3125000.0 * q(cplx(a + i * step, 0.0)), K);
  }
  return sum * (step / 3.0);
}

using Series = std::vector<cplx>;  // coefficients of x^0 .. x^6

Series multiply(const Series& a, const Series& b) {
  Series c(7, cplx(0.0, 0.0));
  for (int i = 0; i < 7; ++i) {
    for (int j = 0; i + j < 7; ++j) c[i + j] += a[i] * b[j];
  }
  return c;
}

// exp(p(x)) to x^6 for a series p without constant term: sum of p^k / k!.
Series exponential(const Series& p) {
  Series result(7, cplx(0.0, 0.0)), power(7, cplx(0.0, 0.0));
  result[0] = power[0] = 1.0;
  for (int k = 1; k <= 6; ++k) {
    power = multiply(power, p);
    for (int i = 0; i < 7; ++i) result[i] += power[i] / std::tgamma(k + 1.0);
  }
  return result;
}

struct Reference {
  Series YD, YR1, YR2;
  cplx YR31;
};

// The coefficients from their definitions: the ray series
// exp(a x - b x^3/2 + c x^5/2) with a, b, c = 0.0004 i AK times the
// integrals of G, G^2, G^3 along the ray (direct: HHI to HLO; reflected:
// minus the sum from the ground to each terminal), times the series in x^2
// of the end values G1, G2 = 6250000 q; and the ground terms A(K) =
// 3125000 (1250/(i AK))^K q^(K)(0).
Reference reference(double hlo, double hhi) {
  const cplx iak(0.0, AK);
  auto raySeries = [&](auto integral) {
    Series p(7, cplx(0.0, 0.0));
    p[1] = 0.0004 * iak * integral(1);
    p[3] = -0.5 * 0.0004 * iak * integral(2);
    p[5] = 0.5 * 0.0004 * iak * integral(3);
    return exponential(p);
  };
  const Series direct = raySeries([&](int K) { return integralOfGPower(hhi, hlo, K); });
  const Series reflected = raySeries([&](int K) {
    return -(integralOfGPower(0.0, hlo, K) + integralOfGPower(0.0, hhi, K));
  });
  const cplx G1 = 6250000.0 * q(cplx(hlo, 0.0));
  const cplx G2 = 6250000.0 * q(cplx(hhi, 0.0));
  Series bet(7, cplx(0.0, 0.0));
  bet[0] = 1.0;
  bet[2] = -(G1 + G2) / 4.0;
  bet[4] = (5.0 * (G1 * G1 + G2 * G2) + 2.0 * G1 * G2) / 32.0;
  bet[6] = -((3.0 * G2 + G1) * G2 * G2 + (3.0 * G1 + G2) * G1 * G1) / 25.6;

  const std::array<cplx, 5> A = nearzone_reference::groundTerms(AK, DEL, SC);

  Reference r;
  const bool ground = hhi == 0.0;
  r.YD = ground ? Series{1, 0, 0, 0, 0, 0, 0} : multiply(direct, bet);
  r.YR1 = ground ? r.YD : multiply(hlo == 0.0 ? direct : reflected, bet);
  r.YR2 = Series(4, cplx(0.0, 0.0));
  for (int n = 0; n < 4; ++n) {
    for (int m = 1; m <= n + 1; ++m) r.YR2[n] += A[m] * r.YR1[n + 1 - m];
  }
  r.YR31 = r.YR2[0] * A[1];
  return r;
}

// What the algorithm can meet: the 16-point rule with nodes and weights in
// single precision integrates these smooth integrands to about 3e-8 (the
// rounding of the weights); the derivatives at the ground are exact to
// rounding. 1e-7 of the largest coefficient of each series covers that
// with the cancellations of the products.
void expectNear(const cplx& got, const cplx& want, double scale, const char* what, int n) {
  EXPECT_LE(std::abs(got - want), 1e-7 * scale) << what << "(" << n << ") = " << got
                                                 << " want " << want;
}

double largest(const Series& s) {
  double m = 0;
  for (const cplx& v : s) m = std::max(m, std::abs(v));
  return m;
}

struct HeightCase {
  double hlo, hhi;
  std::uint64_t profileCalls;
  const char* source;
};

// The coefficients against their definitions, and the number of profile
// evaluations each case needs: 16 per interval, two at the terminals, one
// with derivatives at the ground.
const HeightCase kHeights[] = {
    {0.0, 0.0, 1, "both on the ground: no quadrature, only the ground derivatives"},
    {0.0, 100.0, 19, "lower on the ground: one interval"},
    {50.0, 100.0, 35, "the default heights at 1 MHz: two intervals"},
    {700.0, 1500.0, 35, "near the height limit at 1 MHz (about 1579 m)"},
};

TEST(YCALC, CoefficientsFromTheirDefinitions) {
  for (const HeightCase& c : kHeights) {
    SCOPED_TRACE(c.source);
    setUpRun();
    F1<cplx, 7> YD;
    F2<cplx, 3, 7> YR;
    for (int n = 1; n <= 7; ++n) {
      YD(n) = cplx(5.0, 5.0);
      for (int j = 1; j <= 3; ++j) YR(j, n) = cplx(5.0, 5.0);  // all 28 must be written
    }
    const std::uint64_t before = qprofCalls();
    YCALC(cplx(c.hlo, 0.0), cplx(c.hhi, 0.0), YD, YR);
    EXPECT_EQ(qprofCalls() - before, c.profileCalls);
    EXPECT_EQ(RUNCOM.M, 1);
    EXPECT_EQ(MODES.P0(1), cplx(0.0, 0.0));

    const Reference r = reference(c.hlo, c.hhi);
    for (int n = 1; n <= 7; ++n) {
      expectNear(YD(n), r.YD[n - 1], largest(r.YD), "YD", n);
      expectNear(YR(1, n), r.YR1[n - 1], largest(r.YR1), "YR1", n);
    }
    for (int n = 1; n <= 4; ++n) expectNear(YR(2, n), r.YR2[n - 1], largest(r.YR2), "YR2", n);
    expectNear(YR(3, 1), r.YR31, std::abs(r.YR31), "YR3", 1);
    for (int n = 5; n <= 7; ++n) EXPECT_EQ(YR(2, n), cplx(0.0, 0.0)) << "YR(2," << n << ")";
    for (int n = 2; n <= 7; ++n) EXPECT_EQ(YR(3, n), cplx(0.0, 0.0)) << "YR(3," << n << ")";
  }
}

// Both heights zero: the series reduce to their constant terms exactly,
// YR(2, n) = A(n) and YR(3, 1) = A(1)^2, with the same product.
TEST(YCALC, BothOnTheGroundGiveTheUnitSeries) {
  setUpRun();
  F1<cplx, 7> YD;
  F2<cplx, 3, 7> YR;
  YCALC(cplx(0.0, 0.0), cplx(0.0, 0.0), YD, YR);
  EXPECT_EQ(YD(1), cplx(1.0, 0.0));
  EXPECT_EQ(YR(1, 1), cplx(1.0, 0.0));
  for (int n = 2; n <= 7; ++n) {
    EXPECT_EQ(YD(n), cplx(0.0, 0.0)) << n;
    EXPECT_EQ(YR(1, n), cplx(0.0, 0.0)) << n;
  }
  EXPECT_EQ(YR(3, 1), YR(2, 1) * YR(2, 1));
  // A(1) = 3125000 (1250 / (i AK)) q'(0) with q'(0) = 3.14E-7 (1 + DEL (1 - SC)).
  const double q1 = 3.14E-7 * (1.0 + DEL * (1.0 - SC));
  const cplx a1 = 3125000.0 * (1250.0 / cplx(0.0, AK)) * q1;
  EXPECT_NEAR(std::abs(YR(2, 1) - a1), 0.0, 1e-13 * std::abs(a1));  // rounding of a few products
}

// Lower terminal on the ground: one interval serves both rays, so the
// reflected coefficients are the direct ones, bit for bit.
TEST(YCALC, LowerOnTheGroundGivesEqualDirectAndReflectedSeries) {
  for (const double hhi : {10.0, 100.0, 1200.0}) {
    setUpRun();
    F1<cplx, 7> YD;
    F2<cplx, 3, 7> YR;
    YCALC(cplx(0.0, 0.0), cplx(hhi, 0.0), YD, YR);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(YD(n), YR(1, n)) << "HHI = " << hhi << " n = " << n;
    EXPECT_EQ(YD(1), cplx(1.0, 0.0));
    EXPECT_NE(YD(2), cplx(0.0, 0.0));
  }
}

// The height integrals themselves, as the level-2 record prints them
// (seven digits), against Simpson's rule on the independent q: AI(K, 1) =
// 0.0004 i AK times the integral of G^K from HHI to HLO, AI(K, 2) = minus
// 0.0004 i AK times the integrals from the ground to HLO and to HHI.
TEST(YCALC, HeightIntegralsAgainstAFineQuadrature) {
  for (const auto& [hlo, hhi] : {std::pair{50.0, 100.0}, std::pair{700.0, 1500.0}}) {
    setUpRun();
    RUNCOM.IDEBUG = 2;
    terfld::test::ListingCapture capture;
    F1<cplx, 7> YD;
    F2<cplx, 3, 7> YR;
    YCALC(cplx(hlo, 0.0), cplx(hhi, 0.0), YD, YR);
    RUNCOM.IDEBUG = 0;
    const std::vector<std::string> lines = capture.lines();
    std::vector<double> v;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
      if (lines[k].rfind("AI =", 0) != 0) continue;
      for (const std::string& l : {lines[k], lines[k + 1]}) {
        for (const double x : terfld::test::exponentFields(l)) v.push_back(x);
      }
    }
    ASSERT_EQ(v.size(), 12u);
    const cplx factor = 0.0004 * cplx(0.0, AK);
    for (int K = 1; K <= 3; ++K) {
      const cplx direct = factor * integralOfGPower(hhi, hlo, K);
      const cplx reflected = -factor * (integralOfGPower(0.0, hlo, K) + integralOfGPower(0.0, hhi, K));
      const cplx got1(v[2 * K - 2], v[2 * K - 1]), got2(v[2 * K + 4], v[2 * K + 5]);
      // Seven printed digits; the single-precision rule is good to 3e-8.
      EXPECT_LE(std::abs(got1 - direct), 1e-6 * std::abs(direct)) << "AI(" << K << ",1)";
      EXPECT_LE(std::abs(got2 - reflected), 1e-6 * std::abs(reflected)) << "AI(" << K << ",2)";
    }
  }
}

// The records of level 2. Both heights zero: only the ground derivatives
// and the result table. Lower height zero: every stage, with zeros in the
// second columns of AI, ALP and GAM, which one interval leaves unused.
TEST(YCALC, DebugRecordsOfLevelTwo) {
  using terfld::test::ListingCapture;
  const std::string zero = "   .0000000E+00";
  auto zeros = [&](int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += zero;
    return s;
  };
  F1<cplx, 7> YD;
  F2<cplx, 3, 7> YR;
  {
    setUpRun();
    RUNCOM.IDEBUG = 2;
    ListingCapture capture;
    YCALC(cplx(0.0, 0.0), cplx(0.0, 0.0), YD, YR);
    RUNCOM.IDEBUG = 0;
    for (const char* label : {"AI =", "ALP=", "BET=", "GAM="}) {
      EXPECT_EQ(capture.countStartingWith(label), 0) << label;
    }
    EXPECT_EQ(capture.countStartingWith("A  ="), 1);
    EXPECT_EQ(capture.countStartingWith("YCALC-1861"), 1);
    // The table: its header, then per n one row and the tag.
    EXPECT_EQ(capture.countStartingWith(std::string(14, ' ') + "YD(N)" + std::string(27, ' ') +
                                        "YR(1,N)" + std::string(26, ' ') + "YR(2,N)" +
                                        std::string(26, ' ') + "YR(3,N)"),
              1);
    EXPECT_EQ(capture.countStartingWith("YCALC-1884"), 7);
    EXPECT_EQ(capture.countStartingWith(" (  .1000000E+01,  .0000000E+00)  (  .1000000E+01,"), 1);
  }
  {
    setUpRun();
    RUNCOM.IDEBUG = 2;
    ListingCapture capture;
    YCALC(cplx(0.0, 0.0), cplx(100.0, 0.0), YD, YR);
    RUNCOM.IDEBUG = 0;
    const std::vector<std::string> lines = capture.lines();
    auto lineAfter = [&](const std::string& start, int occurrence) {
      int seen = 0;
      for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        if (lines[k].rfind(start, 0) == 0 && ++seen == occurrence) return lines[k + 1];
      }
      return std::string("(none)");
    };
    auto lineOf = [&](const std::string& start, int occurrence) {
      int seen = 0;
      for (const std::string& l : lines) {
        if (l.rfind(start, 0) == 0 && ++seen == occurrence) return l;
      }
      return std::string("(none)");
    };
    // AI(1..3, 2) on the second line; the second pass of the ALP layout
    // holds ALP(1..7, 2) entirely.
    EXPECT_EQ(lineAfter("AI =", 1), "    " + zeros(6));
    EXPECT_EQ(lineOf("ALP=", 2), "ALP=" + zeros(6));
    EXPECT_EQ(lineAfter("ALP=", 2), "    " + zeros(8));
    for (const char* tag : {"YCALC-1819", "YCALC-1831", "YCALC-1842", "YCALC-1852", "YCALC-1861",
                            "YCALC-1884"}) {
      EXPECT_GE(capture.countStartingWith(tag), 1) << tag;
    }
    // GAM(1..7, 1) then GAM(1..7, 2): its third line holds GAM(2..5, 2).
    EXPECT_EQ(lineAfter("YCALC-1852", 1), "    " + zeros(8));
  }
}

}  // namespace
}  // namespace terfld
