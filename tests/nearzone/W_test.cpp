#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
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
using nearzone_reference::faddeeva;

// The region of the asymptotic expansion, as the three lines define it.
bool asymptoticRegion(const cplx& z) {
  const double ax = std::abs(z.real());
  const double ay = std::abs(z.imag());
  return 0.238 * ax + 0.269 * ay > 1.0 || 0.3225 * ax - 0.37 * ay > 1.0 ||
         0.09 * ax + 0.4 * ay > 1.0;
}

// What the algorithm can meet against the exact w at z:
// - Both expansions stop when two successive estimates agree to 1.0E-5 in
//   modulus (1.0E-10 squared). The series sum the part w - exp(-z^2) (the
//   Dawson series directly, the other as exp(-z^2) times its sum), so their
//   error is a fraction of |w - exp(-z^2)|, which near the imaginary axis at
//   y -> 2.5 exceeds |w| five hundred times (w(2.45i) = 0.216 from a sum of
//   -404.22 and exp(6.0025) = 404.44). The Dawson series meets 1e-5 of it. The
//   remainder estimate of the other series can stall, two successive
//   estimates agreeing while both are off: by up to 1.4e-4 of the sum
//   (x = 1.68 on the real axis), and by 1.5e-3 at isolated points
//   such as x = 2.73 (see the cases below).
// - 2/sqrt(pi) and 1/sqrt(pi) are held at full precision: rounding alone,
//   1e-14 of w (held as 1.128379 and 0.5641896 they cost 1.5e-7).
// - The asymptotic branch adds exp(-z^2) in full where |XY| < 0.25 and not
//   at all above, while the exact w switches it on smoothly across the real
//   axis: up to 2 |exp(-z^2)| there (tiny once |X| > 3.1, where it applies).
double tolerance(const cplx& z, const cplx& w, double stall = 2e-4) {
  const cplx e = std::exp(-z * z);
  const bool big = std::abs(z.real()) > std::abs(z.imag());
  if (!asymptoticRegion(z)) return (big ? stall : 1e-5) * std::abs(w - e) + 1e-14 * std::abs(w);
  return 3e-5 * std::abs(w) + (big ? 2.0 * std::abs(e) : 0.0);
}

struct Worst {
  double rel = 0;
  cplx z;
  void note(const cplx& at, const cplx& got, const cplx& want) {
    const double r = std::abs(got - want) / std::abs(want);
    if (r > rel) {
      rel = r;
      z = at;
    }
  }
};

void expectNearFaddeeva(const cplx& z, Worst& worst, double stall = 2e-4) {
  const cplx want = faddeeva(z);
  const cplx got = W(z);
  worst.note(z, got, want);
  EXPECT_LE(std::abs(got - want), tolerance(z, want, stall)) << "z = " << z << " w = " << want;
}

// The grid: both half planes, both axes, |z| up to 50 (below the real axis
// only where exp(-z^2) stays far from overflow).
std::vector<cplx> gridPoints() {
  std::vector<cplx> pts;
  for (int i = -120; i <= 120; ++i) {
    for (int j = -120; j <= 120; ++j) pts.emplace_back(0.05 * i, 0.05 * j);
  }
  for (int i = -100; i <= 100; ++i) {
    for (int j = -100; j <= 100; ++j) {
      const cplx z(0.5 * i, 0.5 * j);
      if (std::abs(z) <= 50.0 && std::abs(z) > 6.0 && z.imag() * z.imag() - z.real() * z.real() < 600.0)
        pts.push_back(z);
    }
  }
  return pts;
}

TEST(W, ExactlyOneAtZero) {
  RUNCOM.IDEBUG = 0;
  const cplx w = W(cplx(0.0, 0.0));
  EXPECT_EQ(w.real(), 1.0);  // the R2 = 0 shortcut: no arithmetic at all
  EXPECT_EQ(w.imag(), 0.0);
  EXPECT_FALSE(std::signbit(w.imag()));
}

TEST(W, AgreesWithLibcerfOverTheGrid) {
  RUNCOM.IDEBUG = 0;
  Worst worst;
  for (const cplx& z : gridPoints()) expectNearFaddeeva(z, worst);
  std::printf("worst relative difference on the grid: %.3e at z = (%g, %g)\n", worst.rel,
              worst.z.real(), worst.z.imag());
}

// The three lines a |X| + b |Y| = 1 that bound the series region.
struct Line {
  double a, b;
};
constexpr Line line1{0.238, 0.269}, line2{0.3225, -0.37}, line3{0.09, 0.4};

// |Y| where two lines cross.
double crossingY(const Line& p, const Line& q) { return (p.a - q.a) / (p.a * q.b - q.a * p.b); }

struct BoundaryPoint {
  cplx z;
  bool outside;  // beyond the line: the asymptotic expansion
};

// Points a relative 1e-7 inside and outside each of the three lines, along
// the stretch where that line bounds the series region, in all four
// quadrants.
std::vector<BoundaryPoint> boundaryPoints() {
  const double y12 = crossingY(line1, line2);
  const double y13 = crossingY(line1, line3);
  struct Stretch {
    Line l;
    double y0, y1;  // line 2 from the real axis to line 1, line 1 to line 3, line 3 to the axis
  };
  const Stretch stretches[] = {{line2, 0.0, y12}, {line1, y12, y13}, {line3, y13, 2.5}};
  std::vector<BoundaryPoint> pts;
  for (const Stretch& s : stretches) {
    for (int k = 0; k <= 20; ++k) {
      const double ay = s.y0 + (s.y1 - s.y0) * k / 20.0;
      const double ax = (1.0 - s.l.b * ay) / s.l.a;
      for (const double scale : {1.0 - 1e-7, 1.0 + 1e-7}) {
        for (const double sx : {1.0, -1.0}) {
          for (const double sy : {1.0, -1.0}) {
            pts.push_back({cplx(sx * ax * scale, sy * ay * scale), scale > 1.0});
          }
        }
      }
    }
  }
  return pts;
}

TEST(W, AgreesWithLibcerfAtEveryRegionLine) {
  RUNCOM.IDEBUG = 0;
  Worst worst;
  for (const BoundaryPoint& p : boundaryPoints()) {
    ASSERT_EQ(asymptoticRegion(p.z), p.outside) << "z = " << p.z;
    expectNearFaddeeva(p.z, worst);
  }
  std::printf("worst relative difference at the region lines: %.3e at z = (%g, %g)\n", worst.rel,
              worst.z.real(), worst.z.imag());
}

// The branch taken shows in the listing at level 2: the series print one
// record per step, the asymptotic expansion none; both print the result.
TEST(W, RegionLinesChooseTheBranch) {
  for (const BoundaryPoint& p : boundaryPoints()) {
    RUNCOM.IDEBUG = 2;
    ListingCapture capture;
    W(p.z);
    RUNCOM.IDEBUG = 0;
    EXPECT_EQ(capture.countEndingWith(" W(Z)-1599,1627") == 0, p.outside) << "z = " << p.z;
    EXPECT_EQ(capture.countEndingWith(" W(Z)-1608,1634"), 1) << "z = " << p.z;
  }
}

// Records by hand from the layouts and the steps of the series.
struct RecordCase {
  cplx z;
  std::size_t line;  // index of the printed line
  const char* want;
  const char* source;
};
const RecordCase kRecords[] = {
    {{0.0, 0.0}, 0, "W=(  .1000000E+01,  .0000000E+00) W(Z)-1608,1634",
     "z = 0: the result only, no step"},
    {{0.0, 0.5}, 0,
     "  1   ( -.9403160E-01,  .0000000E+00)   ( -.6582212E+00,  .0000000E+00)   "
     "( -.6582212E+00,  .0000000E+00) W(Z)-1599,1627",
     "hand: Dawson series, TERM = -0.5641895835 (-0.25) / 1.5 negated = -0.0940315973, "
     "SUM = -0.6582211808, no estimate below N = R2 + 2 = 2.25"},
    {{0.0, 0.5}, 2,
     "  3   ( -.6716543E-03,  .0000000E+00)   ( -.6682960E+00,  .0000000E+00)   "
     "( -.6683350E+00,  .0000000E+00) W(Z)-1599,1627",
     "hand: N = 3, TERM = -6.716542661E-4, SUM = -0.6682959948, and the estimate with "
     "Q = 1/4.25: w = SUM - 3.89622E-5 = -0.6683349570"},
    {{0.5, 0.5}, 0,
     "  1   (  .1880632E+00,  .1880632E+00)   ( -.3761264E+00,  .7522528E+00)   "
     "( -.3761264E+00,  .7522528E+00) W(Z)-1599,1627",
     "hand: |X| = |Y| takes the Dawson series: TERM = -(-0.5641895835 + 0.5641895835i)(0.5i) "
     "/ 1.5, SUM = -0.3761263890 + 0.7522527781i"},
};

TEST(W, DebugRecordsByHand) {
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.source);
    RUNCOM.IDEBUG = 2;
    ListingCapture capture;
    W(c.z);
    RUNCOM.IDEBUG = 0;
    const std::vector<std::string> lines = capture.lines();
    ASSERT_GT(lines.size(), c.line);
    EXPECT_EQ(lines[c.line], c.want);
    EXPECT_EQ(lines.back().substr(0, 4), "W=( ");
  }
}

// On the imaginary axis the third line is met at y = 2.5 exactly
// (0.4 * 2.5 rounds to 1.0): that point still takes the series.
TEST(W, ThirdLineItselfBelongsToTheSeries) {
  for (const double y : {2.5, -2.5, 2.5000001}) {
    RUNCOM.IDEBUG = 2;
    ListingCapture capture;
    W(cplx(0.0, y));
    RUNCOM.IDEBUG = 0;
    EXPECT_EQ(capture.countEndingWith(" W(Z)-1599,1627") > 0, y <= 2.5) << "y = " << y;
  }
}

// Cases of the design, each with the branch it takes.
TEST(W, CasesOfTheRegionsAndAxes) {
  RUNCOM.IDEBUG = 0;
  struct Case {
    cplx z;
    const char* source;
    double stall = 2e-4;  // the share of the sum a stalled remainder estimate may miss
  };
  const Case cases[] = {
      {{3.2, 0.0}, "real axis, asymptotic (0.7616, 1.032): exp(-z^2) added"},
      {{3.0, 0.0}, "real axis, series with |X| > |Y| (0.714, 0.9675, 0.27)"},
      {{2.73, 0.0},
       "real axis, series: the estimates of steps 11 and 12 agree to 8e-6 while 1.45e-3 "
       "off the sum (hand run of the steps)",
       2e-3},
      {{0.0, 2.5}, "imaginary axis, series: exp(y^2) erfc(y), real"},
      {{0.0, 2.5000001}, "imaginary axis just beyond line 3: asymptotic"},
      {{0.0, 1.0}, "imaginary axis, series"},
      {{1.5, 1.5}, "|X| = |Y|: the Dawson series"},
      {{-1.5, -1.5}, "|X| = |Y| below the axis: series, no reflection"},
      {{5.0, -3.0}, "below the axis, asymptotic: reflection 2 exp(-z^2) - w(-z)"},
      {{-4.0, -0.05}, "below the axis near it, asymptotic: Stokes term and reflection"},
      {{0.0, -3.0}, "negative imaginary axis, asymptotic, reflected"},
      {{30.0, 40.0}, "|z| = 50"},
  };
  Worst worst;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    expectNearFaddeeva(c.z, worst, c.stall);
  }
  for (const double y : {0.5, 1.0, 2.0, 2.5}) {
    const cplx w = W(cplx(0.0, y));
    EXPECT_EQ(w.imag(), 0.0) << "y = " << y;  // every term of the series is real there
  }
  // On the real axis far out the remainder estimates stay geometric, so the
  // sum is purely imaginary and the real part is the added exp(-x^2) alone,
  // to the rounding of the exponential.
  for (const double x : {5.0, -4.0, 6.5}) {
    const cplx w = W(cplx(x, 0.0));
    EXPECT_NEAR(w.real(), std::exp(-x * x), 1e-15 * std::exp(-x * x)) << "x = " << x;
  }
}

// Symmetries of w that hold whatever the branch: w(conj(-z)) = conj(w(z))
// exactly here, since the region test uses |X| and |Y| and every step keeps
// the mirror image (the sums are odd or even in Z as written).
TEST(W, MirrorSymmetryAcrossTheImaginaryAxis) {
  RUNCOM.IDEBUG = 0;
  for (const cplx z : {cplx(0.7, 0.3), cplx(2.9, -0.4), cplx(3.5, 1.0), cplx(1.2, 2.6),
                       cplx(6.0, -2.0)}) {
    const cplx a = W(z);
    const cplx b = W(cplx(-z.real(), z.imag()));
    EXPECT_NEAR(a.real(), b.real(), 1e-15 * std::abs(a)) << "z = " << z;
    EXPECT_NEAR(a.imag(), -b.imag(), 1e-15 * std::abs(a)) << "z = " << z;
  }
}

// Arguments for which no forty terms agree end the program, after the
// message, at every print level: a NaN fails every comparison and so
// reaches the series; z = 1e200 takes the asymptotic branch, where Z2
// overflows to infinity and the remainder estimate becomes infinity times
// zero.
TEST(W, FortyTermsWithoutAgreementEndTheProgram) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const int4 level : {-1, 0, 1, 2}) {
    for (const cplx z : {cplx(nan, 0.0), cplx(0.0, nan), cplx(1.0E200, 0.0), cplx(inf, 0.0)}) {
      RUNCOM.IDEBUG = level;
      ListingCapture capture;
      EXPECT_THROW(W(z), ProgramStop) << "z = " << z;
      RUNCOM.IDEBUG = 0;
      const std::vector<std::string> lines = capture.lines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), "NO CONVERGENCE IN W W(Z)-1603,1630") << "level " << level;
      // Forty step records before it where the series ran at level 2.
      const int steps = capture.countEndingWith(" W(Z)-1599,1627");
      EXPECT_EQ(steps, level >= 2 && !asymptoticRegion(z) ? 40 : 0) << "z = " << z;
    }
  }
}

}  // namespace
}  // namespace terfld
