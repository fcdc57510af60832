// The Faddeeva function and the surface-wave factor of the rays against
// libcerf, and the ray rows with the surface wave at MF against the exact
// residue series.

#include <gtest/gtest.h>

#include <cerf.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/areas.h"
#include "driver/driver.h"
#include "optics/optics.h"
#include "support/residue_reference.h"
#include "support/run_setup.h"
#include "support/two_ray_sphere.h"
#include "terfld/terfld.h"

namespace terfld {
namespace {

cplx cerfW(const cplx& z) { return {re_w_of_z(z.real(), z.imag()), im_w_of_z(z.real(), z.imag())}; }

TEST(Faddeeva, MeetsLibcerfOverThePlane) {
  // libcerf's w(z) is good to about 1E-15; the rational form and the
  // continued fraction are stated to 1.2E-14 in the upper half plane. Below
  // the axis 2 exp(-z^2) - w(-z) adds the rounding of exp(-z^2), a few
  // 1E-14 within |y| <= 3 of the grid.
  for (double x = -30.0; x <= 30.0; x += 0.37) {
    for (double y = -3.0; y <= 30.0; y += 0.29) {
      const cplx z(x, y);
      const cplx want = cerfW(z);
      EXPECT_LT(std::abs(faddeeva(z) / want - 1.0), y < 0.0 ? 1.0E-13 : 2.0E-14) << z;
    }
  }
}

TEST(SurfaceWaveFactor, IsNortonsAttenuationFunction) {
  // F(w) = 1 - i sqrt(pi w) exp(-w) erfc(i sqrt w), here from libcerf's w
  // at z = -sqrt(w); far out its asymptote -1/(2w) - 3/(4w^2) (hand: the
  // series of w(z) in 1/z^2), which the continued fraction reaches without
  // cancelling 1 against nearly 1.
  const cplx ws[] = {{0.3, -0.1}, {2.0, -3.0}, {10.2, -1.7}, {0.0, -40.0}, {-30.0, -50.0}, {1.0E-3, -1.0E-3}};
  for (const cplx& w : ws) {
    const cplx z = -std::sqrt(w);
    const cplx want = 1.0 + cplx(0.0, std::sqrt(std::numbers::pi)) * z * cerfW(z);
    EXPECT_LT(std::abs(surfaceWaveFactor(w) - want), 1.0E-13 * std::abs(w)) << w;
  }
  EXPECT_EQ(surfaceWaveFactor(cplx(0.0, 0.0)), cplx(1.0, 0.0));
  for (const cplx w : {cplx(3.0E4, -2.0E5), cplx(-1.0E6, -1.0E6)}) {
    const cplx want = -1.0 / (2.0 * w) - 3.0 / (4.0 * w * w);
    EXPECT_LT(std::abs(surfaceWaveFactor(w) / want - 1.0), 1.0E-9) << w;
  }
}

struct SurfaceWaveCase {
  double FREQ, EPSLON, SIGMA;
  int4 IPOLRN;
  double h1, h2;  // m, as read
  const char* source;
};

const SurfaceWaveCase kSurfaceWave[] = {
    {30.0, 70.0, 5.0, 1, 50.0, 200.0, "30 MHz sea, V: the surface wave up to 1.0 dB"},
    {1.0, 4.0, 0.001, 1, 100.0, 2000.0, "1 MHz dry ground, V: up to 0.56 dB"},
    {0.3, 15.0, 0.005, 1, 100.0, 5000.0, "0.3 MHz land, V: up to 0.35 dB"},
    {1.0, 15.0, 0.005, 2, 100.0, 2000.0, "1 MHz land, H: below 0.001 dB"},
};

TEST(RaysWithSurfaceWave, AreTheExactTwoRayFieldWithNortonsSurfaceWave) {
  // physics: without atmosphere, the exact two-ray field over the sphere of
  // tests/support/two_ray_sphere with Norton's surface wave (exact Fresnel
  // coefficient and impedance, exact path, libcerf's w). The program takes
  // cos^2 of the grazing angle as 1 in its ground term and the spreading
  // across the plane of the ray over a flat ground: 0.004 dB at most over
  // these cases, from where they graze shallowly to the end of the rays, so
  // 0.01 dB. Rows in a null (20 dB per radian of phase) are left out.
  for (const SurfaceWaveCase& c : kSurfaceWave) {
    SCOPED_TRACE(c.source);
    const cplx PSI0 = test::setUpRun({c.FREQ, c.EPSLON, c.SIGMA, c.IPOLRN, 0.0, 7.35, 0});
    const cplx HLO(modifiedHeight(std::min(c.h1, c.h2)), 0.0);
    const cplx HHI(modifiedHeight(std::max(c.h1, c.h2)), 0.0);
    RayPair r = raysOfPair(ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, HLO, HHI);
    int compared = 0;
    // From where the rays graze shallowly enough for the program's cos^2 = 1
    // (slopes up to about 0.15: 0.0012 sqrt(67946.67 h) km for the higher
    // modified height h in m); steeper, closer in, the two part by more.
    const double from = 0.0012 * std::sqrt(67946.67 * HHI.real());
    for (double D = std::max(from, firstRayDistance(HLO.real(), HHI.real())) + 0.5; D < r.DEND; D += 0.5) {
      double E = 0.0;
      ASSERT_TRUE(rayField(r, D, E)) << D;
      const test::TwoRayField want = test::twoRayField({c.FREQ, c.EPSLON, c.SIGMA, c.IPOLRN, c.h1, c.h2, D});
      if (std::abs(want.phaseSensitivity) > 20.0) continue;
      EXPECT_NEAR(E, want.withSurfaceWave, 0.01) << D << " km";
      ++compared;
    }
    EXPECT_GE(compared, 8);
  }
}

// Elevated terminals at MF, where two rays nearly cancel over a ground of
// finite impedance and carry no surface wave. Expected values: the exact
// residue series without atmosphere, which converges there.
struct MediumWaveCase {
  double FREQ, EPSLON, SIGMA;
  int IPOLRN;
  double dmin, dmax;
  const char* source;
};

const MediumWaveCase kMediumWave[] = {
    {3.0, 15.0, 0.005, 1, 20.0, 50.0, "3 MHz land, V: two rays alone 0.11-0.33 dB high"},
    {1.0, 4.0, 0.001, 1, 20.0, 50.0, "1 MHz dry ground, V: two rays alone 0.39-0.79 dB high"},
    {3.0, 4.0, 0.001, 2, 20.0, 40.0, "3 MHz dry ground, H: the surface wave is negligible"},
};

TEST(RaysWithSurfaceWave, MeetTheExactResidueSeriesAtMediumFrequencies) {
  // 0.1 dB: the bound of a row beside a hand-over. The residue reference is
  // exact to 0.001 dB here; the rest is what Norton's plane-earth surface
  // wave leaves of the sphere (measured 0.02-0.09 dB over these ranges).
  for (const MediumWaveCase& c : kMediumWave) {
    SCOPED_TRACE(c.source);
    Parameters p;
    p.freq_MHz = c.FREQ;
    p.epsilon = c.EPSLON;
    p.sigma_S_per_m = c.SIGMA;
    p.polarisation = c.IPOLRN;
    p.refractivity_N = 0.0;
    p.receiverHeights_m = {100.0};
    p.transmitterHeights_m = {2000.0};
    p.methods = 1;
    p.dmin_km = c.dmin;
    p.dstep = 10.0;
    p.dmax_km = c.dmax;
    const Result result = compute(p);
    ASSERT_EQ(result.tables.size(), 1u);
    test::ReferenceCase rc;
    rc.FREQ_MHz = c.FREQ;
    rc.EPSLON = c.EPSLON;
    rc.SIGMA_S_per_m = c.SIGMA;
    rc.IPOLRN = c.IPOLRN;
    rc.hr_m = 100.0;
    rc.ht_m = 2000.0;
    test::ReferenceOptions o;
    o.maxModes = 1500;
    o.minDistance_km = c.dmin;
    const test::ResidueReference reference(rc, o);
    int compared = 0;
    for (const Row& row : result.tables[0].rows) {
      const test::ReferenceField want = reference.field(row.distance_km);
      ASSERT_EQ(want.status, test::ReferenceStatus::Converged) << row.distance_km;
      EXPECT_EQ(row.method, 'G');
      EXPECT_NEAR(row.field_dBuV_per_m, want.E_dBuV_per_m, 0.1) << row.distance_km << " km";
      ++compared;
    }
    EXPECT_GE(compared, 3);
  }
}

}  // namespace
}  // namespace terfld
