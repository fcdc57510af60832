#include <gtest/gtest.h>

#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "optics/optics.h"
#include "support/exponential_profile.h"
#include "support/listing_reading.h"

namespace terfld {
namespace {

using test::fromTurningPoint;
using test::refractionFreeTurningPoint;
using test::segmentIntegral;

const cplx ground(0.0, 0.0);

// A 100 MHz run without refraction; ray M has parameter P and the turning
// point of the closed form, q(z) = exp(2z/a) - 1 + P.
F1<cplx, MAXMOD> refractionFreeRay(int4 M, const cplx& P) {
  RUNCOM.AK = 2.094395;
  RUNCOM.AK2 = RUNCOM.AK * RUNCOM.AK;
  RUNCOM.IAK = cplx(0.0, RUNCOM.AK);
  RUNCOM.IDEBUG = 0;
  ATMCOM.DEL = 0.0;
  ATMCOM.SC = 3185.0 / 7.35;
  ATMCOM.CURV = 3.14E-7;
  RUNCOM.M = M;
  MODES.P0(M) = P;
  F1<cplx, MAXMOD> H1;
  H1(M) = refractionFreeTurningPoint(P);
  return H1;
}

// The ray integrals between the terminals, from the closed form.
cplx directRayWithoutVertex(int4 K, const cplx& P, double lo, double hi) {
  return segmentIntegral(K, P, hi, lo, RUNCOM.AK);
}
cplx directRayThroughVertex(int4 K, const cplx& P, double lo, double hi) {
  return -(fromTurningPoint(K, P, lo, RUNCOM.AK) + fromTurningPoint(K, P, hi, RUNCOM.AK));
}
cplx reflectedRay(int4 K, const cplx& P, double lo, double hi) {
  return segmentIntegral(K, P, lo, 0.0, RUNCOM.AK) + segmentIntegral(K, P, hi, 0.0, RUNCOM.AK);
}

// On these legs q is nearly linear in height, so the smooth factors that
// the Gauss-Jacobi rules of PINT and the Gauss-Legendre rule of GLINT leave
// are nearly constant, and the rules, held at full precision, leave 2e-10
// at most (what the 16 points miss of those factors). With the tables held
// to seven digits it was 1.2e-8, their weights' error.
constexpr double kQuadrature = 1.0E-9;

struct RayCase {
  int4 M;
  cplx P;
  double lo, hi;
  const char* source;
};
// P = (1E-4, 2E-5): turning point near (-318, -64) m, below the ground.
// P = (-2E-4, 1E-4): turning point near (637, -318) m, above the terminals' 100 m.
const RayCase kRays[] = {
    {1, {1.0E-4, 2.0E-5}, 200.0, 300.0, "closed form: turning point deep below, one GLINT pass"},
    {1, {1.0E-4, 2.0E-5}, 200.0, 800.0, "closed form: turning point close below, PINT difference"},
    {1, {-2.0E-4, 1.0E-4}, 100.0, 900.0, "closed form: turning point above HLO, taken as kind 2"},
    {2, {-2.0E-4, 1.0E-4}, 100.0, 900.0, "closed form: legs from the vertex"},
    {3, {1.0E-4, 2.0E-5}, 5.0, 8.0, "closed form: both legs deep clear, GLINT alone"},
    {3, {1.0E-4, 2.0E-5}, 5.0, 600.0, "closed form: upper leg through PINT, lower by GLINT"},
    {3, {1.0E-4, 2.0E-5}, 400.0, 600.0, "closed form: both legs through PINT"},
};

TEST(COMINT, RayIntegralsMatchTheClosedForm) {
  for (const auto& c : kRays) {
    SCOPED_TRACE(c.source);
    const F1<cplx, MAXMOD> H1 = refractionFreeRay(c.M, c.P);
    const cplx lo(c.lo, 0.0), hi(c.hi, 0.0);
    for (int4 K = 1; K <= 3; ++K) {
      cplx want;
      if (c.M == 3) {
        want = reflectedRay(K, c.P, c.lo, c.hi);
      } else if (c.M == 2 || (lo - H1(1)).real() < 0.0) {
        want = directRayThroughVertex(K, c.P, c.lo, c.hi);
      } else {
        want = directRayWithoutVertex(K, c.P, c.lo, c.hi);
      }
      const cplx got = COMINT(K, c.M, lo, hi, H1);
      EXPECT_LT(std::abs(got - want), kQuadrature * std::abs(want))
          << "K = " << K << ": " << got << " vs " << want;
    }
  }
}

TEST(COMINT, DirectRayFarAboveItsTurningPointIsThePintDifference) {
  // d1 = 518 m >= d2 = 100 m: one GLINT pass, equal to the difference of the
  // two integrals from the turning point.
  const cplx P(1.0E-4, 2.0E-5);
  const F1<cplx, MAXMOD> H1 = refractionFreeRay(1, P);
  const cplx lo(200.0, 0.0), hi(300.0, 0.0);
  for (int4 K = 1; K <= 3; ++K) {
    const cplx got = COMINT(K, 1, lo, hi, H1);
    const cplx fromLower = PINT(K, lo, 1, H1);
    const cplx fromUpper = PINT(K, hi, 1, H1);
    EXPECT_LT(std::abs(got - (fromLower - fromUpper)), kQuadrature * std::abs(got)) << "K = " << K;
  }
}

TEST(COMINT, DirectRayBelowItsTurningPointIsTakenAsKindTwo) {
  // re H1 = 637 m lies above the lower terminal (d1 < 0): the same legs
  // and the same operations as ray kind 2 with the same parameter.
  const cplx P(-2.0E-4, 1.0E-4);
  const F1<cplx, MAXMOD> kind1 = refractionFreeRay(1, P);
  const cplx lo(100.0, 0.0), hi(900.0, 0.0);
  for (int4 K = 1; K <= 3; ++K) {
    refractionFreeRay(1, P);
    const cplx asKind1 = COMINT(K, 1, lo, hi, kind1);
    const F1<cplx, MAXMOD> kind2 = refractionFreeRay(2, P);
    const cplx asKind2 = COMINT(K, 2, lo, hi, kind2);
    EXPECT_EQ(asKind1, asKind2) << "K = " << K;
  }
}

TEST(COMINT, ReflectedRayLegsByTheTenMetreRule) {
  // Each row: the expression of its branch, built from the same calls, must
  // give exactly the same value.
  struct Case {
    cplx P;
    double lo, hi;
    int branch;  // 1: all PINT, 2: PINT and GLINT, 3: GLINT alone
    const char* source;
  };
  const Case cases[] = {
      {{1.0E-4, 2.0E-5}, 5.0, 8.0, 3, "hand: depth 318 m exceeds 10 m and both heights"},
      {{1.0E-4, 2.0E-5}, 5.0, 600.0, 2, "hand: only the upper terminal above the depth"},
      {{1.0E-4, 2.0E-5}, 400.0, 600.0, 1, "hand: both terminals above the depth"},
      {{2.5E-6, 0.0}, 5.0, 6.0, 1, "hand: depth about 8 m, terminals counted as 10 m high"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const cplx lo(c.lo, 0.0), hi(c.hi, 0.0);
    for (int4 K = 1; K <= 3; ++K) {
      const F1<cplx, MAXMOD> H1 = refractionFreeRay(3, c.P);
      const cplx got = COMINT(K, 3, lo, hi, H1);
      cplx want;
      if (c.branch == 1) {
        const cplx a = PINT(K, ground, 3, H1), b = PINT(K, lo, 3, H1), d = PINT(K, hi, 3, H1);
        want = 2.0 * a - b - d;
      } else if (c.branch == 2) {
        const cplx a = PINT(K, ground, 3, H1), d = PINT(K, hi, 3, H1), g = GLINT(K, lo, ground);
        want = a - d + g;
      } else {
        const cplx g = GLINT(K, lo, ground), h = GLINT(K, hi, lo);
        want = 2.0 * g + h;
      }
      EXPECT_EQ(got, want) << "K = " << K;
    }
  }
}

TEST(COMINT, EqualHeightsGiveZeroForKindOneByEitherRule) {
  struct Case {
    cplx P;
    const char* source;
  };
  const Case cases[] = {
      {{1.0E-4, 2.0E-5}, "hand: d1 = 418 m >= d2 = 10 m, GLINT over a zero-length leg"},
      {{-2.983E-5, 0.0}, "hand: turning point near 95 m, 0 <= d1 < d2 = 10 m, PINT difference"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const F1<cplx, MAXMOD> H1 = refractionFreeRay(1, c.P);
    const cplx h(100.0, 0.0);
    for (int4 K = 1; K <= 3; ++K) EXPECT_EQ(std::abs(COMINT(K, 1, h, h, H1)), 0.0) << "K = " << K;
  }
}

TEST(COMINT, GlintBranchPrintsItsResultAtLevelTwo) {
  const F1<cplx, MAXMOD> H1 = refractionFreeRay(1, {1.0E-4, 2.0E-5});
  const cplx h(100.0, 0.0);
  RUNCOM.IDEBUG = 2;
  const std::string listing = test::captureListing([&] { COMINT(2, 1, h, h, H1); });
  RUNCOM.IDEBUG = 0;
  // hand: K in I1, the zero result twice in E14.7 (two blanks, .0000000E+00)
  // The blank carriage-control character is not written.
  EXPECT_EQ(listing, "COMINT(2)=(  .0000000E+00,  .0000000E+00) COMINT-2053\n");
}

TEST(COMINT, GlintBranchIsSilentBelowLevelTwo) {
  const F1<cplx, MAXMOD> H1 = refractionFreeRay(1, {1.0E-4, 2.0E-5});
  const cplx h(100.0, 0.0);
  RUNCOM.IDEBUG = 1;
  const std::string listing = test::captureListing([&] { COMINT(2, 1, h, h, H1); });
  RUNCOM.IDEBUG = 0;
  EXPECT_EQ(listing, "");
}

TEST(COMINT, UnknownRayKindStopsTheProgram) {
  struct Case {
    int4 IDEBUG;
    const char* want;
    const char* source;
  };
  const Case cases[] = {
      {1, "M=4 IN COMINT COMINT-2043\n", "hand: layout with M = 4 in I1"},
      {0, "", "plain listing: the stop is silent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const F1<cplx, MAXMOD> H1 = refractionFreeRay(1, {1.0E-4, 0.0});
    RUNCOM.IDEBUG = c.IDEBUG;
    const cplx lo(10.0, 0.0), hi(20.0, 0.0);
    const std::string listing = test::captureListing(
        [&] { EXPECT_THROW(COMINT(1, 4, lo, hi, H1), ProgramStop); });
    RUNCOM.IDEBUG = 0;
    EXPECT_EQ(listing, c.want);
  }
}

}  // namespace
}  // namespace terfld
