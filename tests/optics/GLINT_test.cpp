#include <gtest/gtest.h>

#include "common/areas.h"
#include "optics/optics.h"
#include "support/exponential_profile.h"

namespace terfld {
namespace {

using test::segmentIntegral;

// A 100 MHz run without refraction: q(z) = exp(2z/a) - 1 + P for ray 1.
void refractionFreeRay(const cplx& P) {
  RUNCOM.AK = 2.094395;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  ATMCOM.DEL = 0.0;
  ATMCOM.SC = 3185.0 / 7.35;
  ATMCOM.CURV = 3.14E-7;
  RUNCOM.M = 1;
  MODES.P0(1) = P;
}

struct SegmentCase {
  int4 K;
  cplx P, za, zb;
  const char* source;
};
// Each segment keeps clear of the turning point ln(1 - P)/(2c), where the
// integrands are singular, as the callers of GLINT ensure.
const SegmentCase kSegments[] = {
    {1, {1.0E-4, 2.0E-5}, {10.0, 0.0}, {500.0, 0.0}, "closed form: rising leg, kind 1"},
    {2, {1.0E-4, 2.0E-5}, {10.0, 0.0}, {500.0, 0.0}, "closed form: rising leg, kind 2"},
    {3, {1.0E-4, 2.0E-5}, {10.0, 0.0}, {500.0, 0.0}, "closed form: rising leg, kind 3"},
    {1, {1.0E-4, 2.0E-5}, {800.0, 0.0}, {0.0, 0.0}, "closed form: falling leg to the ground"},
    {2, {-2.0E-4, 1.0E-4}, {5.0, 0.0}, {0.0, 0.0}, "closed form: ray below the ground, low leg"},
    {3, {-2.0E-4, 1.0E-4}, {300.0, 0.0}, {5.0, 0.0}, "closed form: q of negative real part"},
    {2, {1.0E-4, 2.0E-5}, {100.0, 50.0}, {400.0, -30.0}, "closed form: complex heights"},
};

TEST(GLINT, MatchesTheRefractionFreeClosedForm) {
  for (const auto& c : kSegments) {
    SCOPED_TRACE(c.source);
    refractionFreeRay(c.P);
    const cplx want = segmentIntegral(c.K, c.P, c.za, c.zb, RUNCOM.AK);
    const cplx got = GLINT(c.K, c.za, c.zb);
    // On these smooth legs 16 points are exact to double precision but for
    // rounding (5e-13 seen); the rule is held at full precision (when it
    // was held to seven digits its weights summed to 2 (1 + 1.1E-8), and
    // that was the error).
    EXPECT_LT(std::abs(got - want), 1.0E-11 * std::abs(want)) << got << " vs " << want;
  }
}

TEST(GLINT, ZeroLengthSegmentGivesZero) {
  refractionFreeRay({1.0E-4, 0.0});
  for (int4 K = 1; K <= 3; ++K) {
    const cplx z(120.0, 0.0);
    const cplx r = GLINT(K, z, z);
    // hand: the half-length h is exactly zero and multiplies the sum
    EXPECT_EQ(std::abs(r), 0.0) << "K = " << K;
  }
}

}  // namespace
}  // namespace terfld
