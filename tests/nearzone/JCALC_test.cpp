#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/areas.h"
#include "listing/listing.h"
#include "support/listing_capture.h"
#include "support/listing_reading.h"
#include "nearzone/nearzone.h"
#include "nearzone/reference.h"

namespace terfld {
namespace {

using terfld::test::ListingCapture;
using nearzone_reference::taylorJ;

// Largest |J(K)|, K = 1..N, of the reference: the scale of the series in
// which the J values are used.
double scaleOf(const cplx& tau, int N) {
  double m = 0;
  for (int K = 1; K <= N; ++K) m = std::max(m, std::abs(taylorJ(tau, K)));
  return m;
}

struct JCase {
  cplx tau;
  int N;
  double tol;  // on |J(K) - reference| / (largest |J|)
  const char* source;
};

// The J values against the Taylor coefficients of i sqrt(pi) w from
// Cauchy integrals of libcerf's w. What the algorithm can meet, as a share
// of the largest J: J(2) carries the error of W (its sums stop when two
// estimates agree to 1e-5 in modulus, and it holds 2/sqrt(pi) to 1.5e-7)
// and the single-precision sqrt(pi) of J(2) (1e-7); the upward recurrence
// passes that on amplified by |A(N)/J(N)|; the backward recurrence starts at
// index 34, which leaves the higher J a few 1e-6 off where Im TAU is near 1
// and more where it is smaller (the two solutions then grow alike).
const JCase kJCases[] = {
    {{0.5, 0.5}, 7, 3e-6, "design: upward (CABSQ(1 + B/A) about 0.018)"},
    {{0.5, 0.5}, 17, 3e-6, "design example's argument, seventeen values"},
    {{2.0, 1.0}, 7, 3e-6, "design: backward (about 2.4E-6)"},
    {{2.0, 1.0}, 17, 3e-6, "design: backward (about 1.2E-10)"},
    {{0.0, 0.0}, 17, 3e-7, "TAU = 0: W(0) = 1 exactly, odd and even J separate"},
    {{1.0, -0.5}, 7, 3e-6, "lower half plane: the J grow upward"},
    {{5.0, 3.0}, 17, 3e-6, "W from the asymptotic expansion"},
    {{-0.2121, 0.2121}, 17, 3e-6, "on the line of TAUR and TAUD (arg 3pi/4), |TAU| = 0.3"},
    {{-1.0, 1.0}, 7, 3e-5, "on that line, |TAU| = 1.41: upward, digits lost to B(N) ~ -A(N)"},
    {{-0.7, 0.7}, 17, 5e-4, "on that line, |TAU| = 0.99: backward from 34 converges slowly (Im TAU = 0.7; 1.1e-4 seen)"},
    {{-3.5, 3.5}, 17, 3e-6, "on that line, |TAU| = 4.9"},
};

TEST(JCALC, TaylorCoefficientsOfF) {
  RUNCOM.IDEBUG = 0;
  for (const JCase& c : kJCases) {
    SCOPED_TRACE(c.source);
    F1<cplx, 17> J;
    JCALC(c.N, c.tau, J);
    const double scale = scaleOf(c.tau, c.N);
    EXPECT_EQ(J(1), cplx(1.0, 0.0));
    for (int K = 2; K <= c.N; ++K) {
      EXPECT_LE(std::abs(J(K) - taylorJ(c.tau, K)), c.tol * scale)
          << "TAU = " << c.tau << " K = " << K << " J = " << J(K);
    }
  }
}

// J(2) is i sqrt(pi) w(TAU), sqrt(pi) = 1.7724538509055160273 correctly
// rounded to a double (not sqrt of the double pi, one unit lower), in
// every way.
TEST(JCALC, SecondValueIsTheScaledW) {
  RUNCOM.IDEBUG = 0;
  for (const cplx tau : {cplx(0.5, 0.5), cplx(2.0, 1.0), cplx(0.0, 0.0)}) {
    for (const int N : {2, 7, 17}) {
      F1<cplx, 17> J;
      JCALC(N, tau, J);
      EXPECT_EQ(J(2), W(tau) * cplx(0.0, 1.7724538509055160273)) << "TAU = " << tau << " N = " << N;
    }
  }
  F1<cplx, 17> J;
  JCALC(2, cplx(0.0, 0.0), J);
  EXPECT_EQ(J(2), cplx(0.0, 1.7724538509055160273));  // w(0) = 1 exactly
}

// With N = 2 only J(1) and J(2) are written: the rest of the array keeps
// what it held.
TEST(JCALC, TwoValuesLeaveTheRestAlone) {
  RUNCOM.IDEBUG = 0;
  F1<cplx, 17> J;
  for (int K = 1; K <= 17; ++K) J(K) = cplx(-7.0, 7.0);
  JCALC(2, cplx(0.5, 0.5), J);
  EXPECT_EQ(J(1), cplx(1.0, 0.0));
  for (int K = 3; K <= 17; ++K) EXPECT_EQ(J(K), cplx(-7.0, 7.0)) << "K = " << K;
}

// The backward way does not depend on N: the same 32 steps from index 34
// give the same J(3..7) whether 7 or 17 values are wanted.
TEST(JCALC, BackwardWayIndependentOfN) {
  RUNCOM.IDEBUG = 0;
  F1<cplx, 17> J7, J17;
  JCALC(7, cplx(2.0, 1.0), J7);
  JCALC(17, cplx(2.0, 1.0), J17);
  for (int K = 1; K <= 7; ++K) EXPECT_EQ(J7(K), J17(K)) << "K = " << K;
}

// The numbers of the E15.7 fields of a printed record group, from the line
// that begins with its label to the line before the next label (a line
// that begins with a name and "="; tag lines in between belong to the group).
std::vector<double> groupValues(const std::vector<std::string>& lines, const std::string& label,
                                int occurrence = 1) {
  std::vector<double> values;
  int seen = 0;
  bool inside = false;
  for (const std::string& l : lines) {
    const bool labelled = !l.empty() && l[0] != ' ' && l.find('=') != std::string::npos;
    if (labelled) {
      inside = l.rfind(label, 0) == 0 && ++seen == occurrence;
      if (!inside && seen >= occurrence) break;
    }
    if (!inside) continue;
    for (const double v : terfld::test::exponentFields(l)) values.push_back(v);
  }
  return values;
}

// The way JCALC takes shows in its records at level 2: the backward way
// prints a third group, V under the label " A=". From the printed A(N) and
// B(N) the cancellation test CABSQ(1 + B(N)/A(N)) takes the values the design
// gives (to their two digits; the printed values carry seven).
TEST(JCALC, DebugRecordsShowTheWayAndTheCancellation) {
  struct WayCase {
    cplx tau;
    int N;
    int aGroups;
    double cancellation;
    const char* source;
  };
  const WayCase cases[] = {
      {{0.5, 0.5}, 7, 1, 0.018, "design: about 0.018, upward"},
      {{2.0, 1.0}, 7, 2, 2.4E-6, "design: about 2.4E-6, backward"},
      {{2.0, 1.0}, 17, 2, 1.2E-10, "design: about 1.2E-10 with N = 17"},
  };
  for (const WayCase& c : cases) {
    SCOPED_TRACE(c.source);
    RUNCOM.IDEBUG = 2;
    ListingCapture capture;
    F1<cplx, 17> J;
    JCALC(c.N, c.tau, J);
    RUNCOM.IDEBUG = 0;
    const std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(capture.countStartingWith("A="), c.aGroups);
    EXPECT_EQ(capture.countStartingWith("B="), 1);
    EXPECT_EQ(capture.countStartingWith("TAU=("), 1);
    const std::vector<double> A = groupValues(lines, "A=");
    const std::vector<double> B = groupValues(lines, "B=");
    ASSERT_EQ(A.size(), 2u * c.N);
    ASSERT_EQ(B.size(), 2u * c.N);
    const cplx AN(A[2 * c.N - 2], A[2 * c.N - 1]), BN(B[2 * c.N - 2], B[2 * c.N - 1]);
    EXPECT_NEAR(std::norm(BN / AN + 1.0), c.cancellation, 0.05 * c.cancellation);
    // The result group: TAU, then J(1..N).
    const std::vector<double> T = groupValues(lines, "TAU=(");
    ASSERT_EQ(T.size(), 2u + 2u * c.N);
    EXPECT_EQ(T[2], 1.0);
    EXPECT_EQ(T[3], 0.0);
  }
}

// N = 2: W's result and the final group only, by hand: J(2) = (1, 0) times
// (0, 1.772454) at TAU = 0.
TEST(JCALC, TwoValuesPrintOnlyTheResult) {
  RUNCOM.IDEBUG = 2;
  ListingCapture capture;
  F1<cplx, 17> J;
  JCALC(2, cplx(0.0, 0.0), J);
  RUNCOM.IDEBUG = 0;
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "W=(  .1000000E+01,  .0000000E+00) W(Z)-1608,1634");
  EXPECT_EQ(lines[1],
            "TAU=(  .0000000E+00,  .0000000E+00)   J=   .1000000E+01   .0000000E+00"
            "   .0000000E+00   .1772454E+01");
}

// ---- JRPCAL ----

// Bounds on the errors of rows 2 to 4 when the tails come out eps off in
// JRP(2, 1) and each division by h multiplies that by 1/divisor (1 in the
// series way, |h| in the difference way); row 3 and row 4 take the bounds
// of what they combine.
F2<double, 4, 7> propagatedBounds(double eps, double divisor, const cplx& h, const cplx& Y) {
  F2<double, 4, 7> t;
  for (int i = 1; i <= 7; ++i) t(1, i) = eps;
  for (int i = 1; i <= 6; ++i) t(2, i) = eps / std::pow(std::min(divisor, 1.0), i - 1);
  t(2, 7) = eps * std::max(std::abs(h), 1.0);
  for (int i = 2; i <= 5; ++i) {
    t(3, i) = 2.0 * t(2, i - 1) + 2.0 * std::abs(Y) * t(2, i) + (i - 1) * t(2, i + 1);
  }
  t(4, 4) = t(3, 3) + std::abs(Y) * t(3, 4) + 1.5 * t(3, 5);
  return t;
}

void expectTable(const F2<cplx, 4, 7>& got, const F2<cplx, 4, 7>& want,
                 const F2<double, 4, 7>& bound) {
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 4; ++j) {
      const bool used = j <= 2 || (j == 3 && i >= 2 && i <= 5) || (j == 4 && i == 4);
      if (!used) {
        EXPECT_EQ(got(j, i), cplx(0.0, 0.0)) << "JRP(" << j << "," << i << ")";
        continue;
      }
      EXPECT_LE(std::abs(got(j, i) - want(j, i)), bound(j, i))
          << "JRP(" << j << "," << i << ") = " << got(j, i) << " want " << want(j, i);
    }
  }
}

struct JrpCase {
  cplx Y, h;
  const char* source;
};

// The share of their scale by which the J values and f(X) may be off: W
// stops at 1e-5 between successive estimates, and where the upward
// recurrence is kept just above its switch it passes the error of J(2) on
// amplified up to 1/sqrt(1.0E-5) on J(N)'s own size (at Y = -1.5 + i, N = 7,
// J(7) is 1.5e-5 of the scale off). In the difference way each of the five
// divisions by h multiplies the error by 1/|h|.
constexpr double jShare = 3e-5;

// The table against the reference, in both ways.
const JrpCase kJrpCases[] = {
    {{-0.5, 0.5}, {0.1, -0.2}, "series way, |h| = 0.22"},
    {{-0.5, 0.5}, {0.0, 0.0}, "X = Y: series way ends at K = 8"},
    {{-1.0, 1.0}, {-0.3, -0.2}, "series way, |h| = 0.36"},
    {{-0.5, 0.5}, {0.5, -0.6}, "difference way, |h| = 0.78"},
    {{-1.0, 1.0}, {1.5, -2.0}, "difference way, |h| = 2.5"},
    {{-0.2, 0.2}, {0.8, 0.3}, "difference way, X in the lower half plane"},
};

TEST(JRPCAL, AgreesWithTheTaylorTailsInBothWays) {
  RUNCOM.IDEBUG = 0;
  for (const JrpCase& c : kJrpCases) {
    SCOPED_TRACE(c.source);
    const cplx X = c.Y + c.h;
    F2<cplx, 4, 7> JRP;
    for (int i = 1; i <= 7; ++i) {
      for (int j = 1; j <= 4; ++j) JRP(j, i) = cplx(9.0, 9.0);  // all 28 must be written
    }
    JRPCAL(X, c.Y, JRP);
    const double eps = jShare * (scaleOf(c.Y, 17) + std::abs(nearzone_reference::f(X)));
    const double divisor = std::norm(c.h) < 0.16 ? 1.0 : std::abs(c.h);
    expectTable(JRP, nearzone_reference::referenceJRP(X, c.Y), propagatedBounds(eps, divisor, c.h, c.Y));
  }
}

// Just below and just above |h|^2 = 0.16 the two ways meet: the same
// table within what the difference way can hold after five divisions by
// |h| = 0.4 (a factor 98 on the error of the J values).
TEST(JRPCAL, TheTwoWaysAgreeAtTheSwitch) {
  RUNCOM.IDEBUG = 0;
  for (const cplx Y : {cplx(-0.5, 0.5), cplx(-1.5, 1.0), cplx(-2.0, 2.0)}) {
    for (const double phase : {0.0, 2.0, -0.5, 3.0}) {
      const cplx hBelow = std::polar(0.4 * (1.0 - 1e-9), phase);
      const cplx hAbove = std::polar(0.4 * (1.0 + 1e-9), phase);
      ASSERT_LT(std::norm(hBelow), 0.16);
      ASSERT_GT(std::norm(hAbove), 0.16);
      F2<cplx, 4, 7> series, differences;
      JRPCAL(Y + hBelow, Y, series);
      JRPCAL(Y + hAbove, Y, differences);
      const double eps = jShare * (scaleOf(Y, 17) + std::abs(nearzone_reference::f(Y + hAbove)));
      SCOPED_TRACE(::testing::Message() << "Y = " << Y << " phase " << phase);
      expectTable(differences, series, propagatedBounds(eps, 0.4, hAbove, Y));
    }
  }
}

// X = Y: h = 0, every term T after JY(7) is zero, so the tails are the J
// values themselves and JRP(2, 7) = 1 exactly.
TEST(JRPCAL, EqualArgumentsGiveTheJValuesAsTails) {
  RUNCOM.IDEBUG = 0;
  const cplx Y(-0.6, 0.6);
  F2<cplx, 4, 7> JRP;
  JRPCAL(Y, Y, JRP);
  F1<cplx, 17> JY;
  JCALC(17, Y, JY);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(JRP(2, i), JY(i + 1)) << "i = " << i;
  EXPECT_EQ(JRP(2, 7), cplx(1.0, 0.0));
}

// The way JRPCAL takes shows at level 2 in the J groups it prints: the
// difference way calls JCALC at X (N = 2) and at Y (N = 7), the series way
// once at Y (N = 17).
int jGroups(const cplx& X, const cplx& Y) {
  RUNCOM.IDEBUG = 2;
  ListingCapture capture;
  F2<cplx, 4, 7> JRP;
  JRPCAL(X, Y, JRP);
  RUNCOM.IDEBUG = 0;
  EXPECT_EQ(capture.countStartingWith("JRP="), 1);
  // 24 values: eight on the first line, then the group twice, each pass
  // followed by the tag.
  EXPECT_EQ(capture.countStartingWith("JCALC-1781"), 2);
  return capture.countStartingWith("TAU=(");
}

// |h|^2 exactly 0.16 takes the difference way; just below, the series.
TEST(JRPCAL, SquaredStepOfExactlyPointSixteenTakesTheDifferenceWay) {
  const cplx h(0.24, 0.32);
  ASSERT_EQ(h.real() * h.real() + h.imag() * h.imag(), 0.16);
  const cplx Y(0.0, 0.0);
  EXPECT_EQ(jGroups(Y + h, Y), 2);
  EXPECT_EQ(jGroups(Y + h * (1.0 - 1e-12), Y), 1);
  EXPECT_EQ(jGroups(Y, Y), 1);  // h = 0
  // In the difference way JRP(2, 1) is f(X) as JCALC(2, X) gives it, bit for bit.
  F2<cplx, 4, 7> JRP;
  JRPCAL(Y + h, Y, JRP);
  F1<cplx, 17> JX;
  JCALC(2, h, JX);
  EXPECT_EQ(JRP(2, 1), JX(2));
}

// Far below the real axis the J values at Y grow like those of exp(-tau^2)
// (|2 TAU|^n / n!), so ten terms in h = 0.39 cannot reach 1e-5 of the sum:
// the program ends, with the message at print level 1 and above only.
TEST(JRPCAL, SeventeenTermsWithoutConvergenceEndTheProgram) {
  for (const int4 level : {-1, 0, 1, 2}) {
    RUNCOM.IDEBUG = level;
    ListingCapture capture;
    F2<cplx, 4, 7> JRP;
    const cplx Y(0.0, -5.0);
    EXPECT_THROW(JRPCAL(Y + cplx(0.39, 0.0), Y, JRP), ProgramStop);
    RUNCOM.IDEBUG = 0;
    const std::vector<std::string> lines = capture.lines();
    if (level >= 1) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), "JRP HAS NOT CONVERGED JCALC-1763");
    } else {
      EXPECT_TRUE(lines.empty()) << "level " << level;
    }
  }
}

}  // namespace
}  // namespace terfld
