#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "support/listing_capture.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

cplx unitSlope(const int4&, const cplx&, const F1<cplx, 4>&) { return {1.0, 0.0}; }

F1<cplx, 4> state(const cplx& a, const cplx& b = {}) {
  F1<cplx, 4> y;
  y(1) = a;
  y(2) = b;
  return y;
}

// Y' = 1: every stage has the same slope, the step error is nil, and the
// result is the start value plus the segment: the weights 1/6, 1/3, 1/3,
// 1/6 add up to 1 (when they were held to seven digits, to 1.0000000298,
// a floor under every integration).
TEST(RUNKT2, ConstantSlopeGivesTheSegment) {
  const cplx XBEG(1.0, 2.0), XEND(4.0, -1.0);
  F1<cplx, 4> YF;
  int4 MSTEP = 0;
  RUNKT2(unitSlope, state({0.5, 0.5}), YF, XBEG, XEND, 1.0E-10, 0.1, 1, MSTEP);
  const cplx want = cplx(0.5, 0.5) + (XEND - XBEG);
  // The sums of a few dozen steps round at 1e-16 each.
  EXPECT_LT(std::abs(YF(1) - want), 1e-14);
  EXPECT_GT(MSTEP, 1);
}

// y' = 2 i X y, so y = exp(i (X^2 - XBEG^2)).
cplx chirp(const int4&, const cplx& X, const F1<cplx, 4>& Y) { return cplx(0.0, 2.0) * X * Y(1); }
// (cos, sin) as the pair Y1' = -Y2, Y2' = Y1.
cplx rotation(const int4& I, const cplx&, const F1<cplx, 4>& Y) { return I == 1 ? -Y(2) : Y(1); }

struct ClosedFormCase {
  DerivFn FCN;
  int4 NEQ;
  cplx XEND;
  double TOL;
  double within;  // relative error allowed at XEND
  F1<cplx, 4> (*exact)(const cplx& X);
  const char* source;
};
F1<cplx, 4> chirpExact(const cplx& X) { return state(std::exp(cplx(0.0, 1.0) * X * X)); }
F1<cplx, 4> rotationExact(const cplx& X) { return state(std::cos(X), std::sin(X)); }
// TOL 1.0E-10 accepts a relative error estimate up to sqrt(5 TOL) = 2.2e-5
// per double step, and the errors of the steps add up: 2e-4 allows ten
// steps at the full estimate. TOL 1.0E-14 leaves the floor of the
// weights: 3e-8 of the change per step, the phase turning by 9 and 6
// radians here, with first-order conditions off by 1.5e-8 as well.
const ClosedFormCase kClosedForms[] = {
    {chirp, 1, {3.0, 0.4}, 1.0E-10, 2e-4, chirpExact, "closed form exp(i X^2), a decaying chirp"},
    {chirp, 1, {3.0, 0.4}, 1.0E-14, 2e-6, chirpExact, "closed form exp(i X^2), tight tolerance"},
    {rotation, 2, {6.0, 1.0}, 1.0E-10, 2e-4, rotationExact, "closed form cos X, sin X"},
    {rotation, 2, {6.0, 1.0}, 1.0E-14, 2e-6, rotationExact, "closed form cos X, sin X, tight"},
};

// From 0 along a complex segment, to about the tolerance.
TEST(RUNKT2, ClosedFormsAlongAComplexSegment) {
  for (const auto& c : kClosedForms) {
    SCOPED_TRACE(c.source);
    F1<cplx, 4> YF;
    int4 MSTEP = 0;
    const cplx XBEG(0.0, 0.0);
    RUNKT2(c.FCN, c.exact(XBEG), YF, XBEG, c.XEND, c.TOL, 0.1, c.NEQ, MSTEP);
    const F1<cplx, 4> want = c.exact(c.XEND);
    for (int i = 1; i <= c.NEQ; ++i) EXPECT_LT(std::abs(YF(i) - want(i)), c.within * std::abs(want(i)));
  }
}

TEST(RUNKT2, FirstFractionOfHalfOrMoreIsOneDoubleStepOverTheSegment) {
  for (double FR0 : {0.5, 0.8}) {
    SCOPED_TRACE(FR0);
    F1<cplx, 4> YF;
    int4 MSTEP = 0;
    RUNKT2(unitSlope, state({0.0, 0.0}), YF, cplx(0.0, 0.0), cplx(2.0, 1.0), 1.0E-10, FR0, 1, MSTEP);
    EXPECT_EQ(MSTEP, 1);
    // One step: four weights times the step, rounded a few times at 1e-16.
    EXPECT_LT(std::abs(YF(1) - cplx(2.0, 1.0)), 1e-15);
  }
  // One double step over the chirp is far off: rejected, then re-planned,
  // and the result is as good as from a small first step (see above).
  F1<cplx, 4> YF;
  int4 MSTEP = 0;
  RUNKT2(chirp, chirpExact(0.0), YF, cplx(0.0, 0.0), cplx(3.0, 0.4), 1.0E-10, 0.5, 1, MSTEP);
  EXPECT_GT(MSTEP, 2);
  EXPECT_LT(std::abs(YF(1) - chirpExact(cplx(3.0, 0.4))(1)), 2e-4 * std::abs(YF(1)));
}

struct EmptySegmentCase {
  double FR0;
  int4 attempts;
  const char* source;
};
const EmptySegmentCase kEmpty[] = {
    {0.1, 3, "hand: fractions 0.1, 0.251, 0.149; covered 0.2, 0.702, 1"},
    {0.01, 5, "hand: covered 0.02, 0.070, 0.197, 0.513, then the rest"},
};

// XBEG = XEND: every step is 0, ERR2 is 0 and taken as 1.0E-14, so the
// fraction grows by (1.0E-10/1.0E-14)^0.1 = 2.512 per attempt until the
// next double step would pass the end; Y comes back unchanged.
TEST(RUNKT2, EmptySegmentGrowsTheStepUntilTheEndAndReturnsTheStart) {
  for (const auto& c : kEmpty) {
    SCOPED_TRACE(c.source);
    F1<cplx, 4> YF;
    int4 MSTEP = 0;
    const cplx X(7.0, -3.0);
    RUNKT2(chirp, state({0.25, -0.5}), YF, X, X, 1.0E-10, c.FR0, 1, MSTEP);
    EXPECT_EQ(MSTEP, c.attempts);
    EXPECT_EQ(YF(1), cplx(0.25, -0.5));
  }
}

// TOL 0 accepts only at the smallest step, 2.0E-4 of the segment, where
// the step then stays: 2500 attempts would be needed, and the 1000th ends
// the program.
TEST(RUNKT2, ThousandthAttemptEndsTheProgram) {
  F1<cplx, 4> YF;
  int4 MSTEP = 0;
  EXPECT_THROW(RUNKT2(chirp, chirpExact(0.0), YF, cplx(0.0, 0.0), cplx(1.0, 0.0), 0.0, 0.1, 1, MSTEP),
               ProgramStop);
  EXPECT_EQ(MSTEP, 1000);
}

cplx zeroSlope(const int4&, const cplx&, const F1<cplx, 4>&) { return {0.0, 0.0}; }

// Y' = 0 with TOL 0: the first attempt has ERR2 = 0 and is accepted; the
// error measure, replaced by 1.0E-14, leaves no growth (0^0.1), so every
// later attempt runs at the floor, each with the warning (ERR2, X1 = 0.2
// after the first double step of 2 x 0.1, then YF in the group
// (1X, 8E15.7), stopping at its third field, before the tag), and the
// 1000th attempt ends the program with its message.
TEST(RUNKT2, WarningAtTheFloorAndTheMessageOfTheThousandthAttempt) {
  test::setUpRun(test::defaultDeck());
  for (int4 IDEBUG : {1, 0}) {
    SCOPED_TRACE(IDEBUG);
    RUNCOM.IDEBUG = IDEBUG;
    test::ListingCapture listing;
    F1<cplx, 4> YF;
    int4 MSTEP = 0;
    EXPECT_THROW(RUNKT2(zeroSlope, state({0.5, -0.25}), YF, cplx(0.0, 0.0), cplx(1.0, 0.0), 0.0, 0.1, 1, MSTEP),
                 ProgramStop);
    const std::vector<std::string> lines = listing.lines();
    if (IDEBUG == 0) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 2u * 999u + 1u);
    EXPECT_EQ(lines[0], "WARNING.MINIMUM ALLOWED STEP SIZE.ERR2=   .1000000E-13 X1=(  .2000000E+00,  .0000000E+00)");
    EXPECT_EQ(lines[1], "YF    .5000000E+00  -.2500000E+00");
    EXPECT_EQ(lines[2], "WARNING.MINIMUM ALLOWED STEP SIZE.ERR2=   .1000000E-13 X1=(  .2004000E+00,  .0000000E+00)");
    EXPECT_EQ(lines.back(), "1000 STEPS USED IN RUNKT2 RUNK2-690");
  }
}

// Records, for every call of an equation routine, the fate of the previous
// attempt and the current step as RUNKT2 leaves them in RKSTEP, and the
// profile evaluations the call made.
struct CallRecord {
  int4 LSTEP;
  cplx HSTEP;
  int4 I;
  std::uint64_t evaluations;
};
std::vector<CallRecord> calls;
DerivFn recorded = nullptr;

cplx recording(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  const std::uint64_t before = qprofCalls();
  const cplx value = recorded(I, X, Y);
  calls.push_back({RKSTEP.LSTEP, RKSTEP.HSTEP, I, qprofCalls() - before});
  return value;
}

// One attempt per run of calls with the same LSTEP and HSTEP, which RUNKT2
// sets between attempts (only attempts in a row at the smallest step share
// both, and merge here; the checks below look at none of those): the
// attempt's stage calls with I = 1 and its profile evaluations.
struct Attempt {
  int4 LSTEP;
  cplx HSTEP;
  int stages = 0;
  std::uint64_t evaluations = 0;
};
std::vector<Attempt> attempts() {
  std::vector<Attempt> out;
  for (std::size_t n = 0; n < calls.size(); ++n) {
    if (n == 0 || calls[n].LSTEP != calls[n - 1].LSTEP || calls[n].HSTEP != calls[n - 1].HSTEP)
      out.push_back({calls[n].LSTEP, calls[n].HSTEP});
    if (calls[n].I == 1) ++out.back().stages;
    out.back().evaluations += calls[n].evaluations;
  }
  return out;
}

void integrate(DerivFn FCN, const F1<cplx, 4>& Y0, F1<cplx, 4>& YF, const cplx& XBEG,
               const cplx& XEND, double TOL, double FR0, int4& MSTEP) {
  calls.clear();
  recorded = FCN;
  RUNKT2(recording, Y0, YF, XBEG, XEND, TOL, FR0, 2, MSTEP);
}

// The first integration of a mode's refinement, from well above the turning
// point to just below it, started with one double step over the whole
// segment so that rejections come first and acceptances after.
struct HeightSegment {
  cplx HA, HB;
  F1<cplx, 4> Y0;
};
HeightSegment firstModeSegment() {
  test::setUpRun(test::defaultDeck());
  RUNCOM.M = 1;
  MODES.P0(1) = cplx(-2.46E-4, 4.35E-4);
  const cplx H1(1080.0, -1900.0);
  const cplx HL = 2150.0 * cplx(0.5, -0.8660254);
  const cplx HA = H1 + 5.0 * HL;
  QPROF(1, HA);
  const cplx sq = std::sqrt(QDERIV.Q);
  return {HA, H1 - 0.5 * HL, state(-RUNCOM.IAK * sq - QDERIV.Q1 / (4.0 * QDERIV.Q), 0.0)};
}

TEST(RUNKT2, ProfileIsEvaluatedFourTimesPerAcceptedAttemptAndTwiceAfterARejection) {
  const HeightSegment s = firstModeSegment();
  F1<cplx, 4> YF;
  int4 MSTEP = 0;
  integrate(DYP0, s.Y0, YF, s.HA, s.HB, 1.0E-11, 0.5, MSTEP);
  const std::vector<Attempt> a = attempts();
  ASSERT_EQ(static_cast<int>(a.size()), MSTEP);
  int accepted = 0, rejected = 0;
  for (std::size_t n = 0; n < a.size(); ++n) {
    SCOPED_TRACE(n);
    if (a[n].LSTEP == -1) {  // a new integration: five points, all twelve stages
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(a[n].evaluations, 5u);
      EXPECT_EQ(a[n].stages, 12);
    } else if (a[n].LSTEP == 0) {  // after an acceptance: the old end is the new start
      ++accepted;
      EXPECT_EQ(a[n].evaluations, 4u);
      EXPECT_EQ(a[n].stages, 12);
    } else {  // after a rejection: two new points, the 2H step is not repeated
      ++rejected;
      EXPECT_EQ(a[n].evaluations, 2u);
      EXPECT_EQ(a[n].stages, 8);
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(rejected, 0);
}

// The same equations with the profile evaluated at the abscissa of every
// call instead of the five stored points.
cplx directRiccati(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  QPROF(0, X);
  if (I == 1) return -RUNCOM.AK2 * QDERIV.Q - Y(1) * Y(1);
  return -RUNCOM.AK2 - 2.0 * Y(2) * Y(1);
}
cplx directReflection(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  QPROF(1, X);
  const cplx sq = std::sqrt(QDERIV.Q), qq = QDERIV.Q1 / QDERIV.Q;
  if (I == 1) return (1.0 - Y(1) * Y(1)) * qq / 4.0 - 2.0 * RUNCOM.IAK * sq * Y(1);
  return -RUNCOM.IAK * (2.0 * sq * Y(2) + Y(1) / sq) -
         qq * ((1.0 - Y(1) * Y(1)) / (4.0 * sq * sq) + Y(1) * Y(2) / 2.0);
}

struct StoreCase {
  DerivFn stored, direct;
  double FR0;
  double transient;  // > 1: start that far off the slow solution, so that the first steps fail
  const char* source;
};
const StoreCase kStores[] = {
    {DYP0, directRiccati, 0.1, 1.0, "u'/u: accepted attempts"},
    {DYP0, directRiccati, 0.5, 1.0, "u'/u: rejections first"},
    {DYP0, directRiccati, 3.0E-4, 200.0, "u'/u: a rejection whose halving the floor cuts short"},
    {DRP0, directReflection, 0.25, 1.0, "reflection coefficient: accepted attempts"},
    {DRP0, directReflection, 3.0E-4, 2.0E4, "reflection coefficient: halving cut short"},
};

// The stored profile values must be those of the points where the stages
// fall, whatever the history of the attempts: the integration agrees with
// the direct one up to the rounding of the abscissae (the two sum the
// steps differently), far below the step errors a misplaced point makes.
TEST(RUNKT2, StoredProfileValuesMatchTheStagePoints) {
  for (const auto& c : kStores) {
    SCOPED_TRACE(c.source);
    HeightSegment s = firstModeSegment();
    if (c.stored == DRP0) {
      s.HA = s.HB;  // below the turning point down to the ground
      s.HB = cplx(0.0, 0.0);
      s.Y0 = state({0.3, 0.1}, {0.0, 0.0});
    }
    s.Y0(1) = s.Y0(1) * c.transient;
    F1<cplx, 4> stored, direct;
    int4 storedSteps = 0, directSteps = 0;
    integrate(c.stored, s.Y0, stored, s.HA, s.HB, 1.0E-11, c.FR0, storedSteps);
    const std::vector<Attempt> a = attempts();
    RUNKT2(c.direct, s.Y0, direct, s.HA, s.HB, 1.0E-11, c.FR0, 2, directSteps);
    EXPECT_EQ(storedSteps, directSteps);
    for (int i = 1; i <= 2; ++i) EXPECT_LT(std::abs(stored(i) - direct(i)), 1e-11 * std::abs(direct(i)));
    if (c.transient > 1.0) {
      // The first attempt fails at 3.0E-4; halved to 1.5E-4 the step is cut
      // to 2.0E-4, so the next attempt makes its double step afresh on five
      // new points.
      ASSERT_GE(a.size(), 2u);
      EXPECT_EQ(a[1].LSTEP, -1);
      EXPECT_EQ(a[1].HSTEP, (s.HB - s.HA) * 2.0E-4);
      EXPECT_EQ(a[1].stages, 12);
      EXPECT_EQ(a[1].evaluations, 5u);
    }
  }
}

// The routine called through a pointer of its own, which RUNKT2 integrates
// component by component, one call per component and stage.
template <DerivFn FCN>
cplx componentByComponent(const int4& I, const cplx& X, const F1<cplx, 4>& Y) {
  return FCN(I, X, Y);
}

struct OwnInstanceCase {
  DerivFn FCN, oneByOne;
  int4 NEQ;
  bool downToTheGround;  // from just below the turning point, as rho is integrated
  double FR0;
  double transient;
  const char* source;
};
const OwnInstanceCase kOwnInstances[] = {
    {DYP0, componentByComponent<DYP0>, 2, false, 0.5, 1.0, "u'/u: rejections first"},
    {DYP0, componentByComponent<DYP0>, 2, false, 3.0E-4, 200.0, "u'/u: halving cut short"},
    {DYLN, componentByComponent<DYLN>, 2, false, 0.1, 1.0, "u'/u and ln u"},
    {DWKB, componentByComponent<DWKB>, 1, false, 0.125, 1.0, "ln of the phase-integral form"},
    {DRP0, componentByComponent<DRP0>, 2, true, 0.25, 1.0, "rho and d(rho)/dP0"},
    {DRP0, componentByComponent<DRP0>, 2, true, 3.0E-4, 2.0E4, "rho and d(rho)/dP0: halving cut short"},
    {DRLN, componentByComponent<DRLN>, 2, true, 0.01, 1.0, "rho and ln u"},
};

// The height equations have integrations of their own, which form all
// components of a stage at once and each point's terms once: they must give
// the bits of the same routine called for one component at a time, through
// rejections, acceptances and a halving cut short.
TEST(RUNKT2, OwnIntegrationsGiveTheBitsOfTheCallsOneComponentAtATime) {
  for (const auto& c : kOwnInstances) {
    SCOPED_TRACE(c.source);
    HeightSegment s = firstModeSegment();
    if (c.downToTheGround) {
      s.HA = s.HB;
      s.HB = cplx(0.0, 0.0);
      s.Y0 = state({0.3, 0.1}, {0.0, 0.0});
    }
    s.Y0(1) = s.Y0(1) * c.transient;
    F1<cplx, 4> own, oneByOne;
    int4 ownSteps = 0, oneByOneSteps = 0;
    RUNKT2(c.FCN, s.Y0, own, s.HA, s.HB, 1.0E-11, c.FR0, c.NEQ, ownSteps);
    RUNKT2(c.oneByOne, s.Y0, oneByOne, s.HA, s.HB, 1.0E-11, c.FR0, c.NEQ, oneByOneSteps);
    EXPECT_GT(ownSteps, 1);
    EXPECT_EQ(ownSteps, oneByOneSteps);
    for (int i = 1; i <= c.NEQ; ++i) {
      EXPECT_EQ(own(i).real(), oneByOne(i).real()) << i;
      EXPECT_EQ(own(i).imag(), oneByOne(i).imag()) << i;
    }
  }
}

}  // namespace
}  // namespace terfld
