#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/areas.h"
#include "modes/modes.h"
#include "support/height_equation.h"
#include "support/listing_capture.h"
#include "support/quadrature.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

using test::RunParameters;
using test::setUpRun;

// The root of q with argument in (-pi/4, 3pi/4], from the polar form.
cplx sBranch(const cplx& q) {
  double theta = std::arg(q);
  if (theta <= -std::numbers::pi / 2) theta += 2 * std::numbers::pi;
  return std::polar(std::sqrt(std::abs(q)), theta / 2);
}

double relDiff(const cplx& got, const cplx& want) { return std::abs(got - want) / std::abs(want); }

// Without atmosphere q(z) = exp(2z/a) - 1 + P0(M); P0 is chosen so that q
// vanishes at ZLOW, which makes ZLOW a turning point of mode M.
void flatProfileWithRootAt(const int4& M, const cplx& ZLOW) {
  RunParameters run;
  run.ANS = 0.0;
  setUpRun(run);
  RUNCOM.M = M;
  MODES.P0(M) = cplx(0.0, 0.0);
  QPROF(0, ZLOW);
  MODES.P0(M) = -QDERIV.Q;
}

struct LinearCase {
  cplx ZLOW;
  double theta;  // direction of the segment; arg(q) along it is theta too
  const char* source;
};
const LinearCase kLinear[] = {
    {{0.0, 0.0}, 0.3, "closed form; lower limit 0, so the degenerate threshold is 0"},
    {{6.0, -4.0}, 2.0, "closed form; q in the second quadrant"},
    {{0.0, 0.0}, -1.0, "closed form; arg q = -1 lies inside (-pi/2, pi]: s is the principal root"},
    {{-5.0, 3.0}, -2.5, "closed form; arg q = -2.5 lies past the cut: s is minus the principal root"},
};

// The two Gauss-Jacobi rules on [0, 1], for the weights (1 - t)^a with a =
// 1/2 (XA, WA) and a = -1/2 (XB, WB): a 16-point Gauss rule integrates its
// weight times t^k exactly for k up to 31. The moments in closed form,
// B(k + 1, a + 1) = k! / ((a + 1)(a + 2) ... (a + k + 1)), from the
// recurrence m_0 = 1/(a + 1), m_k = m_(k-1) k / (a + k + 1). The sums have
// positive terms only, so they round to a few units of 1e-16 (5e-15
// allowed).
double jacobiMoment(double a, int k) {
  double m = 1.0 / (a + 1.0);
  for (int j = 1; j <= k; ++j) m = m * j / (a + j + 1.0);
  return m;
}

double ruleSum(const F1<double, 16>& X, const F1<double, 16>& W, int k) {
  double sum = 0.0;
  for (int j = 1; j <= 16; ++j) sum += W(j) * std::pow(X(j), k);
  return sum;
}

TEST(PINT, GaussJacobiRulesAreExactUpToDegree31) {
  struct Rule {
    const F1<double, 16>& X;
    const F1<double, 16>& W;
    double a;
    const char* source;
  };
  const Rule rules[] = {{XA, WA, 0.5, "weight (1 - t)^(1/2)"},
                        {XB, WB, -0.5, "weight (1 - t)^(-1/2)"}};
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.source);
    for (int k = 0; k <= 31; ++k) {
      const double want = jacobiMoment(r.a, k);
      EXPECT_NEAR(ruleSum(r.X, r.W, k), want, 5e-15 * want) << "t^" << k;
    }
  }
}

// The same rules as the program first held them, to seven significant
// digits: each full-precision value rounds to the tabulated one (within
// half a unit of the seventh digit).
TEST(PINT, GaussJacobiRulesAgreeWithTheSevenDigitTable) {
  const double XA7[16] = {0.005143979, 0.0269051, 0.06525346, 0.1188529, 0.1858245, 0.2638194,
                          0.3501023,   0.4416466, 0.5352415,  0.6276043, 0.7154952, 0.7958316,
                          0.8657955,   0.9229332, 0.9652404,  0.9912332};
  const double WA7[16] = {0.01314449, 0.02981894, 0.04470995, 0.05692274, 0.06578789, 0.07089086,
                          0.07210076, 0.06957807, 0.06375982, 0.055323,   0.0451295,  0.03415651,
                          0.02341822, 0.01388466, 0.006404388, 0.00163687};
  const double XB7[16] = {0.00546479, 0.02856995, 0.06923379, 0.1259506, 0.1966084, 0.2785747,
                          0.3687955,  0.4639093,  0.5603723,  0.6545902, 0.7430525, 0.8224631,
                          0.8898632,  0.9427416,  0.9791279,  0.9976664};
  const double WB7[16] = {0.01403722, 0.03254879, 0.05078413, 0.06854773, 0.0856718, 0.1019961,
                          0.1173682,  0.1316444,  0.1446916,  0.1563878,  0.1666238, 0.1753042,
                          0.1823478,  0.1876888,  0.1912774,  0.1930802};
  const auto halfUnitOfSeventhDigit = [](double x) {
    return 0.5 * std::pow(10.0, std::floor(std::log10(x)) - 6.0) * (1.0 + 1e-9);
  };
  for (int j = 1; j <= 16; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(XA(j), XA7[j - 1], halfUnitOfSeventhDigit(XA7[j - 1]));
    EXPECT_NEAR(WA(j), WA7[j - 1], halfUnitOfSeventhDigit(WA7[j - 1]));
    EXPECT_NEAR(XB(j), XB7[j - 1], halfUnitOfSeventhDigit(XB7[j - 1]));
    EXPECT_NEAR(WB(j), WB7[j - 1], halfUnitOfSeventhDigit(WB7[j - 1]));
  }
}

// Over a 1 cm segment q = c (z - ZLOW) to about 2e-9 (its curvature is 2/a
// times the length; the lower limits lie within 10 m of the ground so that
// the segment is not degenerate), so the closed forms of a linear profile
// hold to that: 5e-10 seen for kinds 1 and 2, 2.4e-9 for kind 3 (below).
// With the rules held to seven digits it was about 1e-8 (the weights added
// up to 2/3 (1 + 2e-9) and 2 (1 - 1.5e-8)).
TEST(PINT, LinearProfileClosedFormsForAllThreeKinds) {
  for (const auto& c : kLinear) {
    SCOPED_TRACE(c.source);
    const int4 M = 4;
    flatProfileWithRootAt(M, c.ZLOW);
    F1<cplx, MAXMOD> ZLOW;
    ZLOW(M) = c.ZLOW;
    const cplx DELTA = std::polar(0.01, c.theta);
    const cplx Z = c.ZLOW + DELTA;
    QPROF(1, c.ZLOW);
    const cplx slope = QDERIV.Q1;
    const cplx s = sBranch(slope * DELTA);
    const cplx iak = RUNCOM.IAK;
    EXPECT_LT(relDiff(PINT(1, Z, M, ZLOW), iak * (2.0 / 3.0) * DELTA * s), 2e-9);
    EXPECT_LT(relDiff(PINT(2, Z, M, ZLOW), iak * DELTA / s), 2e-9);
    // Kind 3 is its exact end term here, up to the 6e-9 of the curvature term.
    EXPECT_LT(relDiff(PINT(3, Z, M, ZLOW), (iak / 2.0) / (slope * s)), 1e-8);
  }
}

struct BranchCase {
  cplx P0;
  cplx s;        // kind 1 sees s(q)
  cplx inverse;  // kind 2 sees its reciprocal form
  const char* source;
};
const double r2 = std::numbers::sqrt2 / 2;
const BranchCase kBranch[] = {
    {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, "design: q = 1 gives s = 1"},
    {{-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}, "design: q = -1 gives s = i; 1/i = -i"},
    {{0.0, -1.0}, {-r2, r2}, {r2, r2},
     "design: q = -i gives s = (-1+i)/sqrt2; kind 2 by hand: 1/((-2i)(-i)) = -1/2, "
     "principal root i/sqrt2, times (1-i) gives (1+i)/sqrt2"},
};

// A segment of 1.0E-160 m up the imaginary axis: exp(2z/a) - 1 is purely
// imaginary and below 1e-166, so q equals P0 at every node up to that
// imaginary part (exactly on the cut, where P0 has no real part to perturb),
// and each kind returns its branch of the root times a positive weight sum.
TEST(PINT, BranchOfTheRootOnTheCutAndTheAxes) {
  for (const auto& c : kBranch) {
    SCOPED_TRACE(c.source);
    const int4 M = 2;
    flatProfileWithRootAt(M, cplx(0.0, 0.0));
    MODES.P0(M) = c.P0;
    F1<cplx, MAXMOD> ZLOW;
    const cplx Z(0.0, 1.0E-160);
    QPROF(0, 0.5 * Z);
    ASSERT_EQ(QDERIV.Q.real(), c.P0.real());
    ASSERT_LT(std::abs(QDERIV.Q.imag() - c.P0.imag()), 1e-166);
    const cplx k1 = PINT(1, Z, M, ZLOW) / (RUNCOM.IAK * Z);
    const cplx k2 = PINT(2, Z, M, ZLOW) / (RUNCOM.IAK * Z * 0.5);
    // The direction of a positive multiple of a unit value: rounding only.
    EXPECT_LT(std::abs(k1 / std::abs(k1) - c.s), 1e-15);
    EXPECT_LT(std::abs(k2 / std::abs(k2) - c.inverse), 1e-15);
  }
}

struct DegenerateCase {
  cplx ZLOW, Z;
  bool zero;
  const char* source;
};
const DegenerateCase kDegenerate[] = {
    {{1234.0, -567.0}, {1234.0, -567.0}, true, "design: Z equal to the lower limit"},
    {{0.0, 0.0}, {0.0, 0.0}, true, "design: both at the ground, threshold 0"},
    {{1000.0, 0.0}, {1001.0, 0.0}, true, "design: squared length 1 equals 1.0E-6 * 1000^2"},
    {{1000.0, 0.0}, {1001.0000001, 0.0}, false, "design: just above the threshold"},
    {{0.0, 0.0}, {0.0, 1.0E-3}, false, "design: lower limit 0, any nonzero segment counts"},
};

TEST(PINT, DegenerateSegmentGivesZeroForEveryKind) {
  ASSERT_EQ(1.0E-6 * CABSQ(cplx(1000.0, 0.0)), 1.0);  // the third row sits on the threshold
  setUpRun(RunParameters{});
  RUNCOM.M = 1;
  MODES.P0(1) = cplx(-2.5E-4, 4.3E-4);
  for (const auto& c : kDegenerate) {
    SCOPED_TRACE(c.source);
    F1<cplx, MAXMOD> ZLOW;
    ZLOW(1) = c.ZLOW;
    for (int4 K : {1, 2, 3}) {
      const cplx v = PINT(K, c.Z, 1, ZLOW);
      if (c.zero) {
        EXPECT_EQ(v, cplx(0.0, 0.0)) << "kind " << K;
      } else {
        EXPECT_NE(v, cplx(0.0, 0.0)) << "kind " << K;
      }
    }
  }
}

TEST(PINT, KindsOutsideOneToThreeAreKindOne) {
  setUpRun(RunParameters{});
  RUNCOM.M = 5;
  MODES.P0(5) = cplx(-2.5E-4, 4.3E-4);
  F1<cplx, MAXMOD> ZLOW;
  ZLOW(5) = cplx(1100.0, -1900.0);
  const cplx Z(300.0, 0.0);
  const cplx kind1 = PINT(1, Z, 5, ZLOW);
  EXPECT_EQ(PINT(0, Z, 5, ZLOW), kind1);
  EXPECT_EQ(PINT(4, Z, 5, ZLOW), kind1);
  EXPECT_EQ(PINT(-7, Z, 5, ZLOW), kind1);
  EXPECT_NE(PINT(2, Z, 5, ZLOW), kind1);
}

// The two debug lines at IDEBUG 2, list-directed: the text, one blank, the
// complex item in 51 columns (each zero part as 0.000000000000000E+000, 47
// characters in all), one blank, the tag. On entry when Q as QPROF last
// left it is zero; at a node of kind 1 that falls exactly on 0: with
// Z = XA(1) * 1024 and ZLOW = Z - 1024 the segment is exactly 1024 long and
// the first node is Z - XA(1) * 1024 = 0.
TEST(PINT, DebugLinesForAZeroProfileValueAndAZeroNode) {
  const std::string zero = "    (0.000000000000000E+000,0.000000000000000E+000)";
  RunParameters run;
  run.IDEBUG = 2;
  setUpRun(run);
  RUNCOM.M = 1;
  MODES.P0(1) = cplx(-2.5E-4, 4.3E-4);
  F1<cplx, MAXMOD> ZLOW;
  const cplx Z(XA(1) * 1024.0, 0.0);  // the first node falls on height 0
  ZLOW(1) = Z - 1024.0;
  for (int4 K : {1, 2}) {
    SCOPED_TRACE(K);
    QDERIV.Q = cplx(0.0, 0.0);
    test::ListingCapture listing;
    PINT(K, Z, 1, ZLOW);
    const std::vector<std::string> lines = listing.lines();
    ASSERT_EQ(lines.size(), K == 1 ? 2u : 1u);
    EXPECT_EQ(lines[0], "P= " + zero + " PINT-752");
    if (K == 1) {
      EXPECT_EQ(lines[1], "Y= " + zero + " PINT-763");
    }
  }
  RUNCOM.IDEBUG = 1;
  QDERIV.Q = cplx(0.0, 0.0);
  test::ListingCapture listing;
  PINT(1, Z, 1, ZLOW);
  EXPECT_TRUE(listing.lines().empty());
}

// Kinds 1 and 2 from a turning point, by the substitution z = ZLOW + v^2 Delta
// that makes both integrands smooth, then 8 panels of 24-point Gauss-Legendre.
cplx independentKind(int kind, const cplx& ZLOW, const cplx& Z) {
  const cplx DELTA = Z - ZLOW;
  const auto integrand = [&](double v) {
    QPROF(0, ZLOW + v * v * DELTA);
    const cplx s = sBranch(QDERIV.Q);
    return (kind == 1 ? s : 1.0 / s) * (2.0 * v);
  };
  const cplx integral = test::integrate01(integrand, 24, 8) * DELTA;
  return kind == 1 ? RUNCOM.IAK * integral : RUNCOM.IAK * 0.5 * integral;
}

struct ProfileCase {
  cplx P0;
  cplx Z;
  const char* source;
};
const ProfileCase kProfile[] = {
    {{-2.5E-4, 4.3E-4}, {0.0, 0.0}, "first mode at 1 MHz: turning point to the ground"},
    {{-2.5E-4, 4.3E-4}, {3000.0, 0.0}, "first mode at 1 MHz: turning point to 3 km"},
    {{-1.4E-3, 2.4E-3}, {0.0, 0.0}, "a high mode: turning point near 6 km"},
};

// With the default atmosphere q is far from linear over kilometres, yet its
// smooth factor is a low polynomial for 16-point rules: 6e-11 seen for
// kinds 1 and 2 (the seven-digit tables gave about 1e-8).
TEST(PINT, AgreesWithIndependentQuadratureOnTheExponentialProfile) {
  for (const auto& c : kProfile) {
    SCOPED_TRACE(c.source);
    setUpRun(RunParameters{});
    const int4 M = 3;
    RUNCOM.M = M;
    MODES.P0(M) = c.P0;
    F1<cplx, MAXMOD> ZLOW;
    ZLOW(M) = test::profileRoot(-c.P0 / ATMCOM.CURV);
    EXPECT_LT(relDiff(PINT(1, c.Z, M, ZLOW), independentKind(1, ZLOW(M), c.Z)), 5e-10);
    EXPECT_LT(relDiff(PINT(2, c.Z, M, ZLOW), independentKind(2, ZLOW(M), c.Z)), 5e-10);

    // Kind 3 is the P0 derivative of kind 2 taken from the moving turning
    // point; central differences with h = 1e-4 |P0| add a truncation error
    // of order h^2 relative (~1e-8, 2.3e-8 seen).
    const cplx h = 1e-4 * std::abs(c.P0);
    MODES.P0(M) = c.P0 + h;
    const cplx up = independentKind(2, test::profileRoot(ZLOW(M)), c.Z);
    MODES.P0(M) = c.P0 - h;
    const cplx down = independentKind(2, test::profileRoot(ZLOW(M)), c.Z);
    MODES.P0(M) = c.P0;
    EXPECT_LT(relDiff(PINT(3, c.Z, M, ZLOW), (up - down) / (2.0 * h)), 5e-8);
  }
}

// Kind 3 after kind 2 over the same segment: a ray's Newton step asks for
// both in turn, and kind 3 takes over the square-root factors of kind 2 where
// its nodes hold the same profile values. Whatever came before, kind 3 must
// be the P0 derivative of kind 2 (as above, 5e-8) and the same bits as a
// kind 3 with no such predecessor (the factors are a function of the node
// and q alone, so a taken factor equals a formed one exactly). The rows put
// before it a kind 2 in the same state, in another state (another
// eigenvalue, so every node's q differs), and over another segment.
TEST(PINT, KindThreeIsTheSameWhateverKindTwoCameFirst) {
  const ProfileCase& c = kProfile[1];
  setUpRun(RunParameters{});
  const int4 M = 3;
  RUNCOM.M = M;
  F1<cplx, MAXMOD> ZLOW;
  MODES.P0(M) = c.P0;
  ZLOW(M) = test::profileRoot(-c.P0 / ATMCOM.CURV);
  const cplx h = 1e-4 * std::abs(c.P0);
  MODES.P0(M) = c.P0 + h;
  const cplx up = independentKind(2, test::profileRoot(ZLOW(M)), c.Z);
  MODES.P0(M) = c.P0 - h;
  const cplx down = independentKind(2, test::profileRoot(ZLOW(M)), c.Z);
  const cplx derivative = (up - down) / (2.0 * h);

  struct Before { cplx P0; cplx Z; const char* source; };
  const Before cases[] = {
      {c.P0, c.Z, "hand: kind 2 over the same segment in the same state"},
      {c.P0 * 1.01, c.Z, "hand: kind 2 over the same segment for another eigenvalue"},
      {c.P0, c.Z + 500.0, "hand: kind 2 over another segment"},
  };
  MODES.P0(M) = c.P0;
  PINT(2, c.Z + 700.0, M, ZLOW);
  PINT(2, c.Z + 800.0, M, ZLOW);
  PINT(2, c.Z + 900.0, M, ZLOW);  // no kept segment is the one of kind 3 now
  const cplx alone = PINT(3, c.Z, M, ZLOW);
  EXPECT_LT(relDiff(alone, derivative), 5e-8);
  for (const auto& b : cases) {
    SCOPED_TRACE(b.source);
    MODES.P0(M) = b.P0;
    PINT(2, b.Z, M, ZLOW);
    MODES.P0(M) = c.P0;
    const cplx after = PINT(3, c.Z, M, ZLOW);
    EXPECT_EQ(after, alone);
    EXPECT_LT(relDiff(after, derivative), 5e-8);
  }
}

}  // namespace
}  // namespace terfld
