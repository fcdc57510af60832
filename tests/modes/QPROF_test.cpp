#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>

#include "common/areas.h"
#include "modes/modes.h"

namespace terfld {
namespace {

using lcplx = std::complex<long double>;

// The factors (2/a)^k of the derivatives as the profile term writes them:
// seven significant digits, not powers of 3.14E-7.
constexpr std::array<double, 5> kPower = {1.0, 3.14E-7, 9.8596E-14, 3.095914E-20, 9.721171E-27};

void setProfile(double DEL, double SC, int4 M, cplx P0) {
  ATMCOM.DEL = DEL;
  ATMCOM.SC = SC;
  RUNCOM.M = M;
  MODES.P0(M) = P0;
}

cplx member(int k) {
  const std::array<cplx, 5> q = {QDERIV.Q, QDERIV.Q1, QDERIV.Q2, QDERIV.Q3, QDERIV.Q4};
  return q[static_cast<std::size_t>(k)];
}

double relativeError(const cplx& got, const lcplx& want) {
  return static_cast<double>(std::abs(lcplx(got) - want) / std::abs(want));
}

// How exp(x) - 1 and exp(x) are formed: by the squared modulus as the
// profile term does it (above 0.25 the exponential, where a real part of
// -50 or less gives exactly 0; above 1.0E-4 the power series through x^8/8!;
// otherwise through x^4/4!), or by one form forced.
enum class Form { ByModulus, Exact, LongSeries, ShortSeries };

lcplx expm1Exact(const lcplx& x) {
  // e^(u+iv) - 1 = expm1(u) cos v - 2 sin^2(v/2) + i e^u sin v, free of cancellation.
  const long double u = x.real(), v = x.imag();
  const long double h = std::sin(v / 2.0L);
  return {std::expm1(u) * std::cos(v) - 2.0L * h * h, std::exp(u) * std::sin(v)};
}

lcplx expm1Series(const lcplx& x, int terms) {
  lcplx sum = 0.0L, term = 1.0L;
  for (int n = 1; n <= terms; ++n) {
    term *= x / static_cast<long double>(n);
    sum += term;
  }
  return sum;
}

// exp(x) - 1 and exp(x) in the chosen form. The exponential form keeps exp(x)
// itself: far down the real axis exp(x) - 1 + 1 would lose it.
struct ExpPair { lcplx X, E; };
ExpPair expPair(const lcplx& x, Form form) {
  if (form == Form::ByModulus) {
    const long double r = std::norm(x);
    form = r > 0.25L                                 ? Form::Exact
           : r > static_cast<long double>(1.0E-4) ? Form::LongSeries
                                                   : Form::ShortSeries;
  }
  if (form == Form::Exact) {
    if (x.real() <= -50.0L) return {lcplx(-1.0L), lcplx(0.0L)};
    return {expm1Exact(x), std::exp(x)};
  }
  const lcplx X = expm1Series(x, form == Form::LongSeries ? 8 : 4);
  return {X, X + 1.0L};
}

lcplx expMinusOne(const lcplx& x, Form form) { return expPair(x, form).X; }

// Independent profile term and derivatives in long double, from the
// closed forms q = (e2 - 1)(1 + DEL E2) + DEL (E2 - 1) + P0 and
// q_k = (2/a)^k e2 (1 + DEL E2 p_k(s)) with E1 = exp(Z/a), e2 = E1^2,
// E2 = exp(-2 SC (E1 - 1)), s = SC E1 and p_k the expanded polynomials
// 1 - s, 1 - 2.5s + s^2, 1 - 4.75s + 4.5s^2 - s^3,
// 1 - 8.125s + 13.75s^2 - 7s^3 + s^4. The height factor takes the form
// `form1`; the refractivity factor is formed by its squared modulus.
std::array<lcplx, 5> referenceProfile(const cplx& Z, double DEL, double SC, const cplx& P0,
                                      Form form1 = Form::ByModulus) {
  const lcplx x1 = lcplx(Z) * static_cast<long double>(1.57E-7);
  const lcplx X1 = expMinusOne(x1, form1);
  const lcplx E1 = X1 + 1.0L;
  const auto [X2, E2] = expPair(-2.0L * static_cast<long double>(SC) * X1, Form::ByModulus);
  const long double del = DEL;
  const lcplx DE = del * E2;
  const lcplx e2 = E1 * E1;
  const lcplx s = static_cast<long double>(SC) * E1;
  const std::array<lcplx, 5> p = {
      0.0L, 1.0L - s, 1.0L - 2.5L * s + s * s,
      1.0L - 4.75L * s + 4.5L * s * s - s * s * s,
      1.0L - 8.125L * s + 13.75L * s * s - 7.0L * s * s * s + s * s * s * s};
  std::array<lcplx, 5> q;
  q[0] = X1 * (X1 + 2.0L) * (1.0L + DE) + del * X2 + lcplx(P0);
  for (std::size_t k = 1; k <= 4; ++k) q[k] = static_cast<long double>(kPower[k]) * e2 * (1.0L + DE * p[k]);
  return q;
}

TEST(CABSQ, RealProductThenImaginaryProduct) {
  EXPECT_EQ(CABSQ(cplx(3.0, 4.0)), 25.0);
  EXPECT_EQ(CABSQ(cplx(-3.0, -4.0)), 25.0);
  EXPECT_EQ(CABSQ(cplx(0.0, -0.5)), 0.25);
  EXPECT_EQ(CABSQ(cplx(0.0, 0.0)), 0.0);
  // Hand: 0.1 * 0.1 rounds to 0.010000000000000002, and adding the two
  // equal products doubles it exactly; no square root is taken.
  EXPECT_EQ(CABSQ(cplx(0.1, 0.1)), 0.1 * 0.1 + 0.1 * 0.1);
}

TEST(QPROF, AtTheGround) {
  // Design: Z = 0 gives Q = P0(M) exactly, Q1 = 3.14E-7 (1 + DEL (1 - SC)),
  // Q2 = 9.8596E-14 (1 + DEL (1 - 2.5 SC + SC^2)), and Q3, Q4 from their
  // polynomials at s = SC. The default atmosphere (DEL = 6.3E-4, SC = 433.3)
  // and a second one; M = 4 picks its own eigenvalue. The derivatives are a
  // dozen double roundings without cancellation beyond a factor 3 (the nested
  // and the expanded polynomial differ only in rounding): 4e-15 relative.
  struct Atmosphere { double DEL, SC; const char* source; };
  const Atmosphere cases[] = {
      {6.2999999840940293e-04, 3185.0 / 7.35, "design: default refractivity and scale height"},
      {2.0E-4, 3185.0 / 2.0, "hand: a thin layer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    setProfile(c.DEL, c.SC, 4, cplx(2.5E-4, -1.25E-4));
    MODES.P0(3) = cplx(9.0, 9.0);
    QPROF(4, cplx(0.0, 0.0));
    EXPECT_EQ(QDERIV.Q.real(), 2.5E-4);
    EXPECT_EQ(QDERIV.Q.imag(), -1.25E-4);
    const long double del = c.DEL, sc = c.SC;
    EXPECT_NEAR(relativeError(QDERIV.Q1, 3.14E-7L * (1.0L + del * (1.0L - sc))), 0.0, 4e-15);
    EXPECT_NEAR(relativeError(QDERIV.Q2, 9.8596E-14L * (1.0L + del * (1.0L - 2.5L * sc + sc * sc))),
                0.0, 4e-15);
    const auto want = referenceProfile(cplx(0.0, 0.0), c.DEL, c.SC, cplx(2.5E-4, -1.25E-4));
    EXPECT_NEAR(relativeError(QDERIV.Q3, want[3]), 0.0, 4e-15);
    EXPECT_NEAR(relativeError(QDERIV.Q4, want[4]), 0.0, 4e-15);
    EXPECT_EQ(QDERIV.Q1.imag(), 0.0);
  }
}

TEST(QPROF, DerivativeCountFollowsN) {
  // Design: N = 0..3 rewrite Q and the derivatives up to the N-th only; any
  // other N (negative, 4 and above) gives all four. The members above N keep
  // whatever was there before the call: here a marker value.
  setProfile(6.2999999840940293e-04, 3185.0 / 7.35, 1, cplx(3.0E-4, 2.0E-4));
  const cplx Z(12000.0, 1500.0);
  QPROF(4, Z);
  const std::array<cplx, 5> full = {QDERIV.Q, QDERIV.Q1, QDERIV.Q2, QDERIV.Q3, QDERIV.Q4};
  const cplx marker(-7.0, 7.0);
  struct CountCase { int4 N; int rewritten; const char* source; };
  const CountCase cases[] = {
      {0, 0, "design: Q only; Q1..Q4 keep their values"}, {1, 1, "design: Q and Q1"},
      {2, 2, "design: up to Q2"},                         {3, 3, "design: up to Q3"},
      {4, 4, "design: all four"},                         {5, 4, "design: N = 5 acts as 4"},
      {-1, 4, "design: N = -1 acts as 4"},                {INT_MIN, 4, "hand: any negative N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    QDERIV = {marker, marker, marker, marker, marker};
    QPROF(c.N, Z);
    for (int k = 0; k <= 4; ++k) {
      const cplx want = k <= c.rewritten ? full[static_cast<std::size_t>(k)] : marker;
      EXPECT_EQ(member(k), want) << "member " << k;
    }
  }
}

TEST(QPROF, AgainstClosedFormsInTheComplexPlane) {
  // Independent long-double evaluation at heights of the mode solver's
  // reach, complex and real, up to 90 km and below the ground. The reference
  // forms exp(x) - 1 by the same rule of squared moduli (below 63.7 km the
  // height factor is the short series), so only rounding separates the two:
  // about twenty double operations, and the nested quartic in s ~ 440 of Q4
  // rounds at each of its steps: 3e-14 relative. Q near the ground also
  // carries P0 against terms that cancel by a factor of ten, hence 3e-14.
  setProfile(6.2999999840940293e-04, 3185.0 / 7.35, 2, cplx(3.0E-4, 2.0E-4));
  const cplx heights[] = {{250.0, 0.0},     {8000.0, -900.0},   {30000.0, 6000.0},
                          {-2000.0, 4000.0}, {0.0, 1500.0},     {90000.0, 10000.0}};
  for (const cplx Z : heights) {
    SCOPED_TRACE(testing::Message() << "Z = " << Z);
    QPROF(4, Z);
    const auto want = referenceProfile(Z, ATMCOM.DEL, ATMCOM.SC, MODES.P0(2));
    for (int k = 0; k <= 4; ++k)
      EXPECT_NEAR(relativeError(member(k), want[static_cast<std::size_t>(k)]), 0.0, 3e-14)
          << "Q" << k;
  }
}

// A height whose x = Z * 1.57E-7, as the profile term forms it, has a squared
// modulus exactly `target`: the real part is walked ulp by ulp, for a few
// imaginary parts, until re^2 + im^2 hits it.
cplx heightOnCircle(double target) {
  for (int j = 0; j < 64; ++j) {
    const double zi = j * 997.0;
    const double xi = zi * 1.57E-7;
    double zr = std::sqrt(target - xi * xi) / 1.57E-7;
    for (int i = 0; i < 400; ++i) {
      const double xr = zr * 1.57E-7;
      const double r = xr * xr + xi * xi;
      if (r == target) return {zr, zi};
      zr = std::nextafter(zr, r < target ? 1e300 : 0.0);
    }
  }
  return {-1.0, 0.0};
}

TEST(QPROF, SeriesSwitchesOfTheHeightFactor) {
  // Design: a squared modulus of exactly 0.25 still takes the power series
  // (through x^8/8!), just above it the exponential; exactly 1.0E-4 takes the
  // short series (S = 1), just above it the long one. At the switch the two
  // forms differ by their first omitted term: x^9/9! = 5.4e-9 at |x| = 0.5
  // and x^5/5! = 8.3e-13 (8e-11 of Q) at |x| = 0.01, far above the 1e-14
  // rounding of either side, so each side must match its own form.
  setProfile(6.2999999840940293e-04, 3185.0 / 7.35, 1, cplx(3.0E-4, 2.0E-4));
  struct SwitchCase { double r; Form at, above; const char* source; };
  const SwitchCase cases[] = {
      {0.25, Form::LongSeries, Form::Exact, "design: |x|^2 = 0.25 is a series point"},
      {1.0E-4, Form::ShortSeries, Form::LongSeries, "design: |x|^2 = 1.0E-4 uses S = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const cplx Z = heightOnCircle(c.r);
    ASSERT_GT(Z.real(), 0.0) << "no height found on the switch";
    const cplx Zabove(std::nextafter(Z.real(), 1e300), Z.imag());
    const double xr = Zabove.real() * 1.57E-7, xi = Zabove.imag() * 1.57E-7;
    ASSERT_GT(xr * xr + xi * xi, c.r);
    const double del = ATMCOM.DEL, sc = ATMCOM.SC;
    const cplx p0 = MODES.P0(1);
    QPROF(0, Z);
    const cplx qAt = QDERIV.Q;
    QPROF(0, Zabove);
    const cplx qAbove = QDERIV.Q;
    const lcplx wantAt = referenceProfile(Z, del, sc, p0, c.at)[0];
    const lcplx wantAbove = referenceProfile(Zabove, del, sc, p0, c.above)[0];
    const lcplx otherAt = referenceProfile(Z, del, sc, p0, c.above)[0];
    ASSERT_GT(static_cast<double>(std::abs(otherAt - wantAt) / std::abs(wantAt)), 1e-11)
        << "the two forms must be distinguishable here";
    EXPECT_NEAR(relativeError(qAt, wantAt), 0.0, 1e-14);
    EXPECT_NEAR(relativeError(qAbove, wantAbove), 0.0, 1e-14);
  }
}

TEST(QPROF, RefractivityTermUnderflows) {
  // Design: where re(-2 SC (e^(Z/a) - 1)) <= -50 the refractivity factor is
  // exactly zero: Q = e^(2Z/a) - 1 - DEL + P0 and Q_k = (2/a)^k e^(2Z/a),
  // with no trace of DEL in the derivatives. Heights from 400 km (x2 = -56
  // with the default SC) up, where exp(Z/a) - 1 is the long series; the
  // long-double value of the same closed form agrees to the rounding of a
  // few products, 1e-14.
  setProfile(6.2999999840940293e-04, 3185.0 / 7.35, 1, cplx(3.0E-4, 2.0E-4));
  for (const cplx Z : {cplx(400000.0, 0.0), cplx(700000.0, -30000.0), cplx(2.0E6, 5.0E5)}) {
    SCOPED_TRACE(testing::Message() << "Z = " << Z);
    QPROF(4, Z);
    const lcplx X1 = expMinusOne(lcplx(Z) * static_cast<long double>(1.57E-7), Form::LongSeries);
    const lcplx e2 = (X1 + 1.0L) * (X1 + 1.0L);
    const lcplx q = X1 * (X1 + 2.0L) - static_cast<long double>(ATMCOM.DEL) + lcplx(MODES.P0(1));
    EXPECT_NEAR(relativeError(QDERIV.Q, q), 0.0, 1e-14);
    for (std::size_t k = 1; k <= 4; ++k)
      EXPECT_NEAR(relativeError(member(static_cast<int>(k)), static_cast<long double>(kPower[k]) * e2),
                  0.0, 1e-14)
          << "Q" << k;
  }
  // The switch itself, with a refractivity of 1e20 so large that even
  // e^-50 = 2e-22 of it shows. The scale height is walked ulp by ulp until
  // the exponent -2 SC X1 is exactly -50, X1 = exp(Z/a) - 1 being formed as
  // the long series is written (innermost bracket first; on the real axis the
  // complex operations are these real ones). There the factor is exactly
  // zero and Q_k = (2/a)^k e2 to the rounding of e2 (1e-15); one ulp of SC
  // less puts the exponent just above -50, and Q1 = 3.14E-7 e2 (1 + DEL e^-50
  // (1 - s)) is about -30 times the bare value: the exponent is -50 to 1e-14,
  // and the factor 30 of cancellation makes that 1e-12 of Q1.
  const double x1 = 100000.0 * 1.57E-7;
  const double S = 1.0 + (x1 / 5.0) * (1.0 + (x1 / 6.0) * (1.0 + (x1 / 7.0) * (1.0 + x1 / 8.0)));
  const double X1 = x1 * (1.0 + (x1 / 2.0) * (1.0 + (x1 / 3.0) * (1.0 + (x1 / 4.0) * S)));
  double scAt = 25.0 / X1;
  for (int i = 0; i < 64 && -2.0 * scAt * X1 != -50.0; ++i)
    scAt = std::nextafter(scAt, -2.0 * scAt * X1 > -50.0 ? 1e300 : 0.0);
  ASSERT_EQ(-2.0 * scAt * X1, -50.0);
  const double scAbove = std::nextafter(scAt, 0.0);
  ASSERT_GT(-2.0 * scAbove * X1, -50.0);
  const long double E1 = static_cast<long double>(X1) + 1.0L;

  setProfile(1.0E20, scAt, 1, cplx(3.0E-4, 2.0E-4));
  QPROF(4, cplx(100000.0, 0.0));
  for (std::size_t k = 1; k <= 4; ++k)
    EXPECT_NEAR(relativeError(member(static_cast<int>(k)), static_cast<long double>(kPower[k]) * E1 * E1),
                0.0, 1e-15)
        << "exponent exactly -50, Q" << k;

  setProfile(1.0E20, scAbove, 1, cplx(3.0E-4, 2.0E-4));
  QPROF(1, cplx(100000.0, 0.0));
  const long double s = static_cast<long double>(scAbove) * E1;
  const long double q1 = 3.14E-7L * E1 * E1 * (1.0L + 1.0E20L * std::exp(-50.0L) * (1.0L - s));
  EXPECT_LT(q1, -10.0L * 3.14E-7L);
  EXPECT_NEAR(relativeError(QDERIV.Q1, q1), 0.0, 1e-12) << "exponent just above -50";
}

TEST(QPROF, NoAtmosphere) {
  // Design: with DEL = 0 the profile is that of the curved earth alone,
  // Q = e^(2Z/a) - 1 + P0 and Q_k = (2/a)^k e^(2Z/a), whatever SC is: two
  // scale heights give the same bits. Against the long-double value of
  // that closed form (exp(Z/a) - 1 formed by the same series rule) to the
  // rounding of a few products, 1e-14.
  for (const cplx Z : {cplx(5000.0, 0.0), cplx(40000.0, -8000.0), cplx(300000.0, 20000.0)}) {
    SCOPED_TRACE(testing::Message() << "Z = " << Z);
    std::array<cplx, 5> first{};
    for (const double sc : {3185.0 / 7.35, 3185.0 / 0.5}) {
      setProfile(0.0, sc, 1, cplx(-1.0E-4, 5.0E-5));
      QPROF(4, Z);
      const lcplx X1 = expMinusOne(lcplx(Z) * static_cast<long double>(1.57E-7), Form::ByModulus);
      const lcplx e2 = (X1 + 1.0L) * (X1 + 1.0L);
      EXPECT_NEAR(relativeError(QDERIV.Q, X1 * (X1 + 2.0L) + lcplx(MODES.P0(1))), 0.0, 1e-14);
      for (std::size_t k = 1; k <= 4; ++k) {
        const int i = static_cast<int>(k);
        EXPECT_NEAR(relativeError(member(i), static_cast<long double>(kPower[k]) * e2), 0.0, 1e-14)
            << "Q" << k;
        if (sc == 3185.0 / 7.35) first[k] = member(i);
        else EXPECT_EQ(member(i), first[k]) << "Q" << k;
      }
    }
  }
}

TEST(QPROF, SameHeightInAnotherStateIsEvaluatedAfresh) {
  // The profile keeps its recent evaluations by height. A call at a height
  // seen before, after any input of q has changed, must give q of the new
  // state: the long-double closed form of that state, to 3e-14 as in the
  // complex-plane test. Each row changes one input; the old and the new
  // state differ by far more than the tolerance, so a value kept from the
  // old state would show. Each second call is a fresh evaluation.
  const double DEL = 6.2999999840940293e-04, SC = 3185.0 / 7.35;
  const cplx Z(6000.0, -700.0);
  struct StateCase {
    double DEL, SC;
    int4 M;
    cplx P0;
    const char* source;
  };
  const StateCase cases[] = {
      {DEL, SC, 2, cplx(3.5E-4, 2.0E-4), "hand: another eigenvalue of the same mode"},
      {DEL, SC, 5, cplx(-4.0E-4, 1.0E-4), "hand: another mode, with its own eigenvalue"},
      {2.0E-4, SC, 2, cplx(3.0E-4, 2.0E-4), "hand: another refractivity"},
      {DEL, 3185.0 / 2.0, 2, cplx(3.0E-4, 2.0E-4), "hand: another scale height"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    setProfile(DEL, SC, 2, cplx(3.0E-4, 2.0E-4));
    MODES.P0(5) = cplx(9.0, 9.0);
    QPROF(4, Z);
    const auto before = referenceProfile(Z, DEL, SC, cplx(3.0E-4, 2.0E-4));
    setProfile(c.DEL, c.SC, c.M, c.P0);
    const auto want = referenceProfile(Z, c.DEL, c.SC, c.P0);
    const std::uint64_t evaluations = qprofEvaluations();
    QPROF(4, Z);
    EXPECT_EQ(qprofEvaluations() - evaluations, 1u);
    bool changed = false;
    for (int k = 0; k <= 4; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      changed = changed || std::abs(want[i] - before[i]) / std::abs(want[i]) > 1e-10L;
      EXPECT_NEAR(relativeError(member(k), want[i]), 0.0, 3e-14) << "Q" << k;
    }
    EXPECT_TRUE(changed) << "the row must change q";
  }
}

TEST(QPROF, SameHeightInTheSameStateIsFoundAgain) {
  // A repeated call in the same state takes the kept evaluation: one QPROF
  // call more, no evaluation more. What it leaves is what an evaluation
  // leaves, bit for bit (the same operations on the same kept parts): Q
  // and the derivatives up to N, the members above N untouched, also when
  // the first call asked for fewer derivatives than the second.
  setProfile(6.2999999840940293e-04, 3185.0 / 7.35, 1, cplx(3.0E-4, 2.0E-4));
  const cplx Z(15000.0, 2500.0), other(-800.0, 30.0);
  MODES.P0(1) = cplx(1.0, 1.0);
  QPROF(4, Z);  // the slot now holds Z in another state
  MODES.P0(1) = cplx(3.0E-4, 2.0E-4);
  QPROF(4, Z);  // a fresh evaluation in this state
  const std::array<cplx, 5> fresh = {QDERIV.Q, QDERIV.Q1, QDERIV.Q2, QDERIV.Q3, QDERIV.Q4};
  struct RepeatCase { int4 N; int rewritten; const char* source; };
  const RepeatCase cases[] = {
      {0, 0, "design: Q only; Q1..Q4 keep their values"},
      {2, 2, "design: up to Q2, from a value first asked with all four"},
      {4, 4, "design: all four"},
  };
  const cplx marker(-7.0, 7.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    QPROF(0, other);
    QDERIV = {marker, marker, marker, marker, marker};
    const std::uint64_t calls = qprofCalls(), evaluations = qprofEvaluations();
    QPROF(c.N, Z);
    EXPECT_EQ(qprofCalls() - calls, 1u);
    EXPECT_EQ(qprofEvaluations() - evaluations, 0u);
    for (int k = 0; k <= 4; ++k) {
      const cplx want = k <= c.rewritten ? fresh[static_cast<std::size_t>(k)] : marker;
      EXPECT_EQ(member(k), want) << "member " << k;
    }
  }
  // First asked for q alone, then for all four: the derivatives come from the
  // kept parts, as the long-double closed form has them (3e-14, as above).
  const cplx low(1200.0, 40.0);
  QPROF(0, low);
  const std::uint64_t evaluations = qprofEvaluations();
  QPROF(4, low);
  EXPECT_EQ(qprofEvaluations(), evaluations);
  const auto want = referenceProfile(low, ATMCOM.DEL, ATMCOM.SC, MODES.P0(1));
  for (int k = 0; k <= 4; ++k)
    EXPECT_NEAR(relativeError(member(k), want[static_cast<std::size_t>(k)]), 0.0, 3e-14)
        << "Q" << k;
  // Once the table is emptied (as the benchmarks do between runs), the same
  // call is an evaluation again, with the same result.
  forgetRecentEvaluations();
  QPROF(4, low);
  EXPECT_EQ(qprofEvaluations() - evaluations, 1u);
  for (int k = 0; k <= 4; ++k)
    EXPECT_NEAR(relativeError(member(k), want[static_cast<std::size_t>(k)]), 0.0, 3e-14)
        << "Q" << k;
}

// Relative change of slope that the truncation of exp(x) - 1 brings, for the
// series the squared modulus of x selects.
double slopeTilt(const lcplx& x) {
  const double r = static_cast<double>(std::norm(x));
  if (r > 0.25) return 0.0;
  return r > 1.0E-4 ? std::pow(r, 4) / 40320.0 : r * r / 24.0;
}

TEST(QPROF, DerivativesAgainstCentralDifferences) {
  // Each Q_(k+1) against the fourth-order central difference of Q_k,
  // (8 (f(z+h) - f(z-h)) - (f(z+2h) - f(z-2h))) / 12h with h = 20 m, along
  // the real axis (q is analytic, so this is the complex derivative). The
  // difference error is h^4/30 |Q_(k+5)|/|Q_(k+1)|, at most (20 * SC * 2/a)^4
  // / 30 = 2e-12 since each derivative grows by SC * 2/a = 1.4e-4 per metre;
  // rounding adds 1.5e-16 |Q_k| / (h |Q_(k+1)|), below 3e-13 here. Where
  // exp(x) - 1 is a truncated series (for x = Z/a and for the refractivity
  // exponent x2 = -2 SC (e^(Z/a) - 1)), the omitted term tilts the slope of
  // what is differenced by |x|^4/24 (short series) or |x|^8/8! (long one),
  // allowed for with a factor 3 (2e-8 of the slope at 3 km up the imaginary
  // axis, where |x2| = 0.4). The factors of Q3 and Q4 carry seven digits
  // only, so Q_(k+1) is the derivative of Q_k times c_(k+1) / (3.14E-7 c_k),
  // 1 - 1.3e-7 for Q3: that ratio is part of the expectation, not of the
  // tolerance.
  setProfile(6.2999999840940293e-04, 3185.0 / 7.35, 3, cplx(3.0E-4, 2.0E-4));
  const double h = 20.0;
  const cplx heights[] = {{0.0, 0.0},       {5000.0, 0.0},     {20000.0, 0.0},
                          {30000.0, 0.0},   {10000.0, 4000.0}, {25000.0, -6000.0},
                          {0.0, 3000.0},    {50000.0, 20000.0}, {120000.0, 0.0}};
  for (const cplx z : heights) {
    const lcplx x1 = lcplx(z) * static_cast<long double>(1.57E-7);
    const double tol = 1e-10 + 3.0 * (slopeTilt(x1) + slopeTilt(-2.0L * ATMCOM.SC * expm1Exact(x1)));
    for (int k = 0; k <= 3; ++k) {
      SCOPED_TRACE(testing::Message() << "z = " << z << ", Q" << k + 1);
      const auto f = [&](double dz) {
        QPROF(4, z + dz);
        return lcplx(member(k));
      };
      const lcplx diff = (8.0L * (f(h) - f(-h)) - (f(2.0 * h) - f(-2.0 * h))) / (12.0L * h);
      const long double ratio = static_cast<long double>(kPower[static_cast<std::size_t>(k + 1)]) /
                                (3.14E-7L * static_cast<long double>(kPower[static_cast<std::size_t>(k)]));
      QPROF(4, z);
      EXPECT_NEAR(relativeError(member(k + 1), diff * ratio), 0.0, tol);
    }
  }
}

}  // namespace
}  // namespace terfld
