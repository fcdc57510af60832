// Checks of the two-ray reference itself, against closed forms of the flat
// earth, the small-angle geometry of the sphere and the limits of the
// Fresnel coefficients, and by reciprocity.
#include <gtest/gtest.h>

#include <cmath>

#include "support/two_ray_sphere.h"

namespace terfld {
namespace {

using test::TwoRayCase;
using test::TwoRayField;
using test::twoRayField;

TEST(TwoRaySphere, FlatEarthLimitIsTheMirrorImage) {
  // hand: over a plane the reflected ray comes from the image of the first
  // terminal, so its path is sqrt(d^2 + (h1 + h2)^2), the direct one
  // sqrt(d^2 + (h2 - h1)^2), the grazing angle's sine (h1 + h2) / path and
  // the divergence 1. A radius of 1E13 m leaves curvature terms below
  // 1E-6 m in the paths and 1E-8 in the angle and the divergence.
  struct Case {
    double h1, h2, D;
  };
  const Case cases[] = {{50.0, 100.0, 3.0}, {500.0, 1000.0, 9.89}, {2000.0, 100.0, 30.0}, {10.0, 10.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h1 << "/" << c.h2 << " m at " << c.D << " km");
    TwoRayCase geometry{100.0, 15.0, 0.01, 1, c.h1, c.h2, c.D};
    geometry.radius = 1.0E13;
    const TwoRayField f = twoRayField(geometry);
    const double d = c.D * 1000.0;
    const double reflected = std::hypot(d, c.h1 + c.h2);
    const double direct = std::hypot(d, c.h2 - c.h1);
    EXPECT_NEAR(f.extraPath, reflected - direct, 1.0E-5);
    EXPECT_NEAR(std::sin(f.grazing), (c.h1 + c.h2) / reflected, 1.0E-8);
    EXPECT_NEAR(f.divergence, 1.0, 1.0E-8);
    EXPECT_NEAR(f.direct, 20.0 * std::log10(1.5E8 / direct), 1.0E-9);
  }
}

TEST(TwoRaySphere, SmallAnglesGiveTheHeightsAboveTheTangentPlane) {
  // physics: for low terminals the reflected path is longer by
  // 2 h1' h2' / d, h' the heights above the plane tangent at the reflection
  // point (h - d_i^2 / 2a at the distances d_i from it, found here by
  // bisection of h1'/d1 = h2'/d2), and the divergence is
  // (1 + 2 d1 d2 / (a d tan psi))^(-1/2) with tan psi = h1'/d1. Both drop
  // terms of the order of the squared grazing angle, up to 7E-5 relative at
  // 0.015 rad (50/100 m over 10 km): 2E-4.
  const double a = 1.0 / 1.57E-7;
  struct Case {
    double h1, h2, D;
  };
  const Case cases[] = {{50.0, 100.0, 10.0}, {20.0, 60.0, 20.0}, {30.0, 30.0, 25.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h1 << "/" << c.h2 << " m at " << c.D << " km");
    const double d = c.D * 1000.0;
    const auto above = [&](double di, double h) { return h - di * di / (2.0 * a); };
    double lo = 0.0, hi = d;
    for (int i = 0; i < 200; ++i) {
      const double d1 = (lo + hi) / 2.0;
      (above(d1, c.h1) / d1 > above(d - d1, c.h2) / (d - d1) ? lo : hi) = d1;
    }
    const double d1 = lo, d2 = d - lo;
    const double tanPsi = above(d1, c.h1) / d1;
    const TwoRayField f = twoRayField({100.0, 15.0, 0.01, 1, c.h1, c.h2, c.D});
    const double extra = 2.0 * above(d1, c.h1) * above(d2, c.h2) / d;
    EXPECT_NEAR(f.extraPath, extra, 2.0E-4 * extra);
    const double divergence = 1.0 / std::sqrt(1.0 + 2.0 * d1 * d2 / (a * d * tanPsi));
    EXPECT_NEAR(f.divergence, divergence, 2.0E-4);
    EXPECT_NEAR(std::tan(f.grazing), tanPsi, 2.0E-4 * tanPsi);
  }
}

TEST(TwoRaySphere, SwappedTerminalsGiveTheSameField) {
  // physics: reciprocity. The reflection point is found from the other
  // end, the legs exchange their roles in the divergence; the bisection
  // ends at the spacing of doubles, and the results agree to some 1E-10:
  // 1E-8.
  struct Case {
    double h1, h2, D;
  };
  const Case cases[] = {{50.0, 100.0, 20.0}, {2000.0, 100.0, 60.0}, {500.0, 1000.0, 150.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h1 << "/" << c.h2 << " m at " << c.D << " km");
    const TwoRayField a = twoRayField({300.0, 15.0, 0.01, 2, c.h1, c.h2, c.D});
    const TwoRayField b = twoRayField({300.0, 15.0, 0.01, 2, c.h2, c.h1, c.D});
    EXPECT_NEAR(a.E, b.E, 1.0E-8);
    EXPECT_NEAR(a.extraPath, b.extraPath, 1.0E-8 * a.extraPath);
    EXPECT_NEAR(a.grazing, b.grazing, 1.0E-8 * a.grazing);
    EXPECT_NEAR(a.divergence, b.divergence, 1.0E-8);
  }
}

TEST(TwoRaySphere, FresnelCoefficientsAtTheirKnownPoints) {
  // physics: over a lossless ground of permittivity 16 the vertical
  // coefficient vanishes at Brewster's angle, tan psi = 1/4 (flat earth,
  // equal heights h at d = 8 h); a perfect conductor reflects a vertical
  // field with +1 and a horizontal one with -1; at grazing incidence both
  // tend to -1, as 1 - 2 sin psi / sqrt(eps - 1) (horizontal).
  TwoRayCase brewster{100.0, 16.0, 0.0, 1, 100.0, 100.0, 0.8};
  brewster.radius = 1.0E13;
  EXPECT_NEAR(std::abs(twoRayField(brewster).reflection), 0.0, 1.0E-7);

  for (int4 IPOLRN : {1, 2}) {
    const double want = IPOLRN == 1 ? 1.0 : -1.0;
    const cplx gamma = twoRayField({100.0, 15.0, 1.0E16, IPOLRN, 500.0, 1000.0, 10.0}).reflection;
    EXPECT_NEAR(std::abs(gamma - want), 0.0, 1.0E-6) << IPOLRN;
  }

  const TwoRayField low = twoRayField({100.0, 15.0, 0.0, 2, 10.0, 10.0, 20.0});
  const double s = std::sin(low.grazing);
  EXPECT_NEAR(low.reflection.real(), -(1.0 - 2.0 * s / std::sqrt(14.0)), 2.0 * s * s);
  EXPECT_NEAR(low.reflection.imag(), 0.0, 1.0E-15);
}

}  // namespace
}  // namespace terfld
